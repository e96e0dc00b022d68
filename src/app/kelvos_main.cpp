// The desktop program.
//   kelvos                    start: main window, login, desk
//   kelvos --measure-startup  start without login, print the time until the main window is shown, end
#include "shell/secretfiles.h"
#include "shell/start.h"

#include <QApplication>

#include <cstring>

int main(int argc, char **argv)
{
    kelvos::MainOptions options;  // the clock starts here
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--measure-startup") == 0)
            options.measureStartup = true;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvos");
    QApplication::setOrganizationName("Kelvos");
    kelvos::warnAboutOpenSecrets();
    return kelvos::MAIN(options);
}
