// The application object: runs the magnifier window as a modal dialog, then ends the program.
#pragma once

#include "platform/WinApp.h"

class CMagnifierApp : public CWinApp {
public:
    BOOL InitInstance() override;
    bool AnswerCommandLine(int argc, const char* const* argv, int* status) override;
};
