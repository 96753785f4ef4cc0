#include "InstallRecordMain.h"

#include "VNApplication.h"

int main(int argc, char** argv)
{
    // The application object that knows the editor's user data folder.
    VNApplication application(argc, argv);
    return RunInstallRecord(argc, argv);
}
