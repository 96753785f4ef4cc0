// "Another program" of the system clipboard tests, run on the same X server:
//   serve <picture.png>  puts the picture on the clipboard, prints "ready"
//                        and keeps serving it until its standard input ends;
//   read <out.png>       saves the clipboard's picture (exit 1 without one).
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
        return 2;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (arguments.at(1) == QLatin1String("read"))
    {
        const QImage picture = clipboard->image(QClipboard::Clipboard);
        return !picture.isNull() && picture.save(arguments.at(2), "PNG") ? 0 : 1;
    }
    if (arguments.at(1) != QLatin1String("serve"))
        return 2;
    const QImage picture(arguments.at(2));
    if (picture.isNull())
        return 1;
    clipboard->setImage(picture, QClipboard::Clipboard);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0)
        {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return application.exec();
}
