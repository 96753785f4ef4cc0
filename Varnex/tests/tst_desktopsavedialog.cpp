// Saving through the file dialog the desktop gives Qt programs (the GTK one
// of the GTK platform theme), in the editor's window: a name typed without
// the file type's suffix gets it. The dialog is no Qt widget: the test types
// into it through the X server's test extension (xdotool), as a user would,
// and reads GTK's own view of it.

#include "MainWindowFixture.h"
#include "QuestionAnswerer.h"

#include "KLBatchDocument.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#include <dlfcn.h>

namespace
{
// A bound for the desktop's dialog to come and take the typed name, far
// above what a loaded machine takes.
constexpr int DesktopDialogBound = 90000;

// The GTK dialog as GTK itself sees it, through the library the platform
// theme loaded: whether it has the keyboard, and the name in its name field.
class DesktopGtk
{
public:
    DesktopGtk()
        : m_library(dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD))
    {
        if (!m_library)
            return;
        m_toplevels = reinterpret_cast<List* (*)()>(dlsym(m_library, "gtk_window_list_toplevels"));
        m_free = reinterpret_cast<void (*)(List*)>(dlsym(m_library, "g_list_free"));
        m_title = reinterpret_cast<const char* (*)(void*)>(dlsym(m_library, "gtk_window_get_title"));
        m_active = reinterpret_cast<int (*)(void*)>(dlsym(m_library, "gtk_window_is_active"));
        m_visible = reinterpret_cast<int (*)(void*)>(dlsym(m_library, "gtk_widget_get_visible"));
        m_name = reinterpret_cast<char* (*)(void*)>(dlsym(m_library, "gtk_file_chooser_get_current_name"));
        m_freeText = reinterpret_cast<void (*)(void*)>(dlsym(m_library, "g_free"));
    }
    ~DesktopGtk()
    {
        if (m_library)
            dlclose(m_library);
    }
    DesktopGtk(const DesktopGtk&) = delete;
    DesktopGtk& operator=(const DesktopGtk&) = delete;

    bool IsValid() const
    {
        return m_toplevels && m_free && m_title && m_active && m_visible && m_name && m_freeText;
    }

    // The shown dialog of the title, null while there is none.
    void* Dialog(const QString& title) const
    {
        void* found = nullptr;
        List* windows = m_toplevels();
        for (List* window = windows; window; window = window->next)
            if (m_visible(window->data) && QString::fromUtf8(m_title(window->data)) == title)
                found = window->data;
        m_free(windows);
        return found;
    }
    bool HasKeyboard(void* dialog) const { return m_active(dialog); }
    QString Name(void* dialog) const
    {
        char* name = m_name(dialog);
        const QString text = QString::fromUtf8(name);
        m_freeText(name);
        return text;
    }

private:
    struct List
    {
        void* data;
        List* next;
        List* previous;
    };
    void* m_library;
    List* (*m_toplevels)() = nullptr;
    void (*m_free)(List*) = nullptr;
    const char* (*m_title)(void*) = nullptr;
    int (*m_active)(void*) = nullptr;
    int (*m_visible)(void*) = nullptr;
    char* (*m_name)(void*) = nullptr;
    void (*m_freeText)(void*) = nullptr;
};

// Types the name into the desktop's dialog of the title, as a user does,
// through the X server's test extension, once the dialog has the keyboard;
// again while the name field does not show it once the keys are sent (keys
// typed as the dialog settles may be lost); then Return. A dialog still up
// at the bound is cancelled: the test fails instead of waiting for ever.
class DesktopTypist
{
public:
    DesktopTypist(const DesktopGtk& gtk, const QString& title, const QString& name)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(&m_poll, &QTimer::timeout, [this, &gtk, title, name] {
            void* dialog = gtk.Dialog(title);
            if (!dialog || m_process.state() != QProcess::NotRunning || m_done)
                return;
            if (gtk.Name(dialog) == name && m_typed)
            {
                m_done = true;
                m_process.start(QStringLiteral("xdotool"), {"key", "Return"});
            }
            else if (gtk.HasKeyboard(dialog))
            {
                m_typed = true;
                m_process.start(QStringLiteral("xdotool"), {"key", "ctrl+a", "type", name});
            }
        });
        m_poll.start(20);
        m_bound.setSingleShot(true);
        QObject::connect(&m_bound, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            {
                m_cancelled = true;
                dialog->reject();
            }
        });
        m_bound.start(DesktopDialogBound);
    }
    ~DesktopTypist()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    DesktopTypist(const DesktopTypist&) = delete;
    DesktopTypist& operator=(const DesktopTypist&) = delete;

    bool Cancelled() const { return m_cancelled; }

private:
    QProcess m_process;
    QTimer m_poll;
    QTimer m_bound;
    bool m_typed = false;
    bool m_done = false;
    bool m_cancelled = false;
};
} // namespace

class TestDesktopSaveDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen of its own (xvfb-test.sh)");
        if (qgetenv("QT_QPA_PLATFORMTHEME") != "gtk3")
            QSKIP("needs the GTK platform theme asked for (QT_QPA_PLATFORMTHEME=gtk3)");
        const QString theme = QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so");
        if (!QFileInfo::exists(theme))
            QSKIP("the GTK platform theme is not installed (Debian: qt5-gtk-platformtheme)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
    }

    void init() { MainWindowFixture::ClearUserSettings(); }

    // The batch page's Save As, in a folder whose path has a dot in it, as a
    // home folder named after its user's first and last name has. A file of
    // the completed name is asked about first, as the dialog asks about the
    // name typed.
    void batchSaveAsGetsTheSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("saved");
        QTest::newRow("typed without suffix") << "night" << false << "night.batch";
        QTest::newRow("typed with suffix") << "night.batch" << false << "night.batch";
        QTest::newRow("completed name exists, replaced") << "night" << true << "night.batch";
    }

    void batchSaveAsGetsTheSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(bool, existing);
        QFETCH(QString, saved);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString folder = home.filePath(QStringLiteral("j.doe"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + saved;
        if (existing)
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
        VNApplication::SetBatchPathOpen(folder);
        MainWindowFixture::Window window;
        window.Entry(QStringLiteral("Module"), QStringLiteral("Batch processing"))->trigger();
        KLBatchDocument* batch = window.Main()->GetCurrentBatchDocument();
        QVERIFY(batch);
        auto* saveAs = window.Main()->findChild<QPushButton*>(QStringLiteral("m_pSaveAs"));
        QVERIFY(saveAs);

        QuestionAnswerer replace({QStringLiteral("Yes")});
        DesktopGtk gtk;
        QVERIFY2(gtk.IsValid(), "GTK, which the platform theme loads, is not in the process");
        DesktopTypist typist(gtk, QStringLiteral("Batch save as"), typed);
        QTimer::singleShot(0, saveAs, &QPushButton::click);
        QTRY_VERIFY_WITH_TIMEOUT(!batch->GetFileName().isEmpty() || typist.Cancelled(), DesktopDialogBound * 2);
        QVERIFY2(!typist.Cancelled(), "the desktop's dialog did not take the typed name");
        QCOMPARE(batch->GetFileName(), path);
        QCOMPARE(batch->GetDocumentName(), saved);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{saved});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("<!DOCTYPE batch>"));
        QCOMPARE(replace.Questions(),
                 existing ? QStringList{"Batch save as|" + saved + " already exists.\nDo you want to replace it?"}
                          : QStringList());
    }
};

VARNEX_TEST_MAIN(TestDesktopSaveDialog)
#include "tst_desktopsavedialog.moc"
