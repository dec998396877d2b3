// The application object: start-up in its fixed order, and shutdown.
#pragma once
#include "app/SingleInstance.h"
#include "framework/Application.h"

class CTelvarionApp : public CApplication {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    CSingleInstance m_instance;
};
