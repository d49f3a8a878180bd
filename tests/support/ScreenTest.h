// A suite on the test display: one X client for all its tests, the root showing the known
// pattern, the pointer parked in the corner before each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/XSession.h"

namespace testx {

class ScreenTest : public ::testing::Test {
public:
    static XSession& X() { return *x_; }

protected:
    static void SetUpTestSuite() {
        x_ = std::make_unique<XSession>();
        x_->paintRootPattern();
    }
    static void TearDownTestSuite() { x_.reset(); }
    void SetUp() override { x_->movePointer(5, 5); }

private:
    static inline std::unique_ptr<XSession> x_;
};

}  // namespace testx
