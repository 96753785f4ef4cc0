// Saving through the file dialog the desktop gives Qt programs (the GTK one
// of the GTK platform theme), in the editor's window: a name typed without
// the file type's suffix gets it, and the dialog that comes back after a
// name nothing could be saved under keeps what the user chose. The dialog is
// no Qt widget: the test types into it through the X server's test extension
// (xdotool), as a user would, and reads GTK's own view of it.

#include "MainWindowFixture.h"
#include "QuestionAnswerer.h"

#include "KLBatchDocument.h"
#include "VNImageFileManager.h"

#include <QtCore/QLibraryInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#include <dlfcn.h>

#include <functional>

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
        m_folder = reinterpret_cast<char* (*)(void*)>(dlsym(m_library, "gtk_file_chooser_get_current_folder"));
        m_filter = reinterpret_cast<void* (*)(void*)>(dlsym(m_library, "gtk_file_chooser_get_filter"));
        m_filterName = reinterpret_cast<const char* (*)(void*)>(dlsym(m_library, "gtk_file_filter_get_name"));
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
        return m_toplevels && m_free && m_title && m_active && m_visible && m_name && m_folder && m_filter
            && m_filterName && m_freeText;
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
    QString Name(void* dialog) const { return Taken(m_name(dialog)); }
    QString Folder(void* dialog) const { return Taken(m_folder(dialog)); }
    // The name of the filter the dialog shows, without the blanks around it.
    QString Filter(void* dialog) const
    {
        void* filter = m_filter(dialog);
        return filter ? QString::fromUtf8(m_filterName(filter)).trimmed() : QString();
    }

private:
    struct List
    {
        void* data;
        List* next;
        List* previous;
    };
    // The text of a string GTK gave away, which is freed.
    QString Taken(char* text) const
    {
        const QString taken = QString::fromUtf8(text);
        m_freeText(text);
        return taken;
    }
    void* m_library;
    List* (*m_toplevels)() = nullptr;
    void (*m_free)(List*) = nullptr;
    const char* (*m_title)(void*) = nullptr;
    int (*m_active)(void*) = nullptr;
    int (*m_visible)(void*) = nullptr;
    char* (*m_name)(void*) = nullptr;
    char* (*m_folder)(void*) = nullptr;
    void* (*m_filter)(void*) = nullptr;
    const char* (*m_filterName)(void*) = nullptr;
    void (*m_freeText)(void*) = nullptr;
};

// Types the names into the desktop's dialogs of the title that come one
// after another, as a user does, through the X server's test extension, each
// into its dialog once the dialog has the keyboard; again while the name
// field does not show it once the keys are sent (keys typed as the dialog
// settles may be lost); then Return. The dialog of a name comes only once
// `comes` says so for its number (the one before it has gone by then), and
// is recorded as it stands before the keys are sent. A dialog still up at the bound after it
// came is cancelled: the test fails instead of waiting for ever.
class DesktopTypist
{
public:
    // What a dialog offered as it came.
    struct Offered
    {
        QString folder;
        QString name;
        QString filter;
    };

    DesktopTypist(const DesktopGtk& gtk, const QString& title, const QStringList& names,
                  const std::function<bool(int)>& comes = [](int) { return true; })
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(&m_poll, &QTimer::timeout, [this, &gtk, title, names, comes] {
            void* dialog = gtk.Dialog(title);
            const int index = m_offered.size() - (m_seen ? 1 : 0);
            if (!dialog || m_process.state() != QProcess::NotRunning || index >= names.size() || !comes(index))
                return;
            if (!m_seen)
            {
                m_seen = true;
                m_bound.start(DesktopDialogBound);
                m_offered << Offered();
            }
            // GTK may name the folder only once it has read it.
            if (!m_typed)
                m_offered.last() = Offered{gtk.Folder(dialog), gtk.Name(dialog), gtk.Filter(dialog)};
            const QString& name = names.at(index);
            if (gtk.Name(dialog) == name && m_typed)
            {
                m_typed = false;
                m_seen = false;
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
    const QList<Offered>& OfferedSoFar() const { return m_offered; }

private:
    QProcess m_process;
    QTimer m_poll;
    QTimer m_bound;
    QList<Offered> m_offered;
    bool m_seen = false;
    bool m_typed = false;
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
        DesktopTypist typist(gtk, QStringLiteral("Batch save as"), {typed});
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

    // A photo opened in the editor, saved through File > Save As under a
    // name no format writes: after the warning the desktop's dialog comes
    // back in the folder the user went to, with the name as typed and the
    // format the first one offered, the photo's; a name typed anew without a
    // suffix is written in that format.
    void retriedSaveAsKeepsTheChoices()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("photos")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("out")));
        const QString photo = home.filePath(QStringLiteral("photos/photo.jpg"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        QVERIFY(picture.save(photo, "JPEG"));
        const QString out = QDir(home.filePath(QStringLiteral("out"))).absolutePath();
        QString jpeg;
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        MainWindowFixture::Window window;
        const QStringList plugins = MainWindowFixture::FilePlugins();
        VNApplication::LoadPlugins(plugins);
        QCOMPARE(MainWindowFixture::NotLoaded(plugins), QStringList());
        for (const QString& entry : VNImageFileManager::GetFilterForWrite().split(QStringLiteral(";;")))
            if (entry.contains(QLatin1String("*.jpg")))
                jpeg = entry.left(entry.indexOf(QLatin1Char('('))).trimmed();
        QVERIFY(!jpeg.isEmpty());
        window.Top()->OpenFiles({photo});
        QTRY_VERIFY(window.Main()->GetCurrentDocument()
                    && window.Main()->GetCurrentDocument()->GetDocumentName() == QLatin1String("photo.jpg"));

        // The warning is closed; a format's settings are taken as proposed.
        QuestionAnswerer answers;
        answers.onModal = [](QWidget* modal) {
            if (auto* dialog = qobject_cast<KLDialog*>(modal))
                dialog->Accept();
        };
        DesktopGtk gtk;
        QVERIFY2(gtk.IsValid(), "GTK, which the platform theme loads, is not in the process");
        DesktopTypist typist(gtk, QStringLiteral("Save file"), {out + QStringLiteral("/v1.final"), QStringLiteral("v2")},
                             [&answers](int index) { return answers.Questions().size() >= index; });
        QAction* saveAs = window.Entry(QStringLiteral("&File"), QStringLiteral("Save As"));
        QVERIFY(saveAs && saveAs->isEnabled());
        QTimer::singleShot(0, saveAs, &QAction::trigger);
        // Saved under the new name, or the dialogs are over.
        QTRY_VERIFY_WITH_TIMEOUT(window.Main()->GetCurrentDocument()->GetDocumentName() != QLatin1String("photo.jpg")
                                     || typist.Cancelled(),
                                 DesktopDialogBound * 3);
        QVERIFY2(!typist.Cancelled(), "the desktop's dialog did not take the typed name");
        QCOMPARE(answers.Questions(), QStringList{QStringLiteral("Warning|File \"%1/v1.final\" cannot be saved. "
                                                                 "Unsupported file format \".final\".")
                                                      .arg(out)});
        QCOMPARE(typist.OfferedSoFar().size(), 2);
        QCOMPARE(typist.OfferedSoFar().at(0).filter, jpeg);
        const DesktopTypist::Offered again = typist.OfferedSoFar().at(1);
        QCOMPARE(QStringList({again.folder, again.name, again.filter}), QStringList({out, "v1.final", jpeg}));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"v2.jpg"});
        QFile file(out + QStringLiteral("/v2.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(3), QByteArray("\xFF\xD8\xFF"));
        MainWindowFixture::DeletePopups();
        MainWindowFixture::CloseWindow(window, plugins);
    }
};

VARNEX_TEST_MAIN(TestDesktopSaveDialog)
#include "tst_desktopsavedialog.moc"
