// Tests that call the layer in their own process: the layer's X connection and a test session
// of its own on the same display, the root painted with the pattern before each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/XSession.h"

#include "platform/x11/PixelBuffer.h"
#include "platform/x11/XConnection.h"

namespace testx {

class LayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(xconn::Open());
        x_ = std::make_unique<XSession>();
    }
    static void TearDownTestSuite() {
        pixelpool::Drain();
        x_.reset();
    }
    void SetUp() override { x_->paintRootPattern(); }

    static inline std::unique_ptr<XSession> x_;
};

}  // namespace testx
