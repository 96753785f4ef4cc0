#pragma once
// What the style panel tests share: adjustments that styles can hold, each
// painting its own colour over the picture (one also a filter, one able to
// hold its renders until released), registered for one test; a style manager
// over a private folder with two groups; factory documents in real views and
// undo stacks inside a document area; answers to the modal boxes and dialogs
// through the application's active modal widget; the panel's log lines.

#include "../../stylekit/tests/StyleManagerFixture.h"
#include "DocumentFixture.h"
#include "KLDialog.h"
#include "KLDocumentArea.h"
#include "KLDocumentsComboBox.h"
#include "KLMdiArea.h"
#include "KLStyleProxy.h"
#include "KLTileManager.h"
#include "LayersTestSupport.h"
#include "TestAdjustment.h"
#include "TestDocumentManager.h"
#include "VNAdjustmentManager.h"
#include "VNAdjustmentWidget.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QQueue>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace StyleTest
{
// An effect that paints every pixel of a QImage in its colour (alpha kept).
// Renders run on pool threads: the gate and the counters are thread-safe.
class TintEffect : public TestAdjustment
{
public:
    TintEffect(const QString& uid, const QString& name, int flags, QRgb colour)
        : TestAdjustment(flags)
        , uid(uid)
        , name(name)
        , colour(colour)
    {
    }
    ~TintEffect() override
    {
        for (auto& widget : widgets)
            delete widget.second;
    }
    QString GetName() override { return name; }
    QString GetUID() override { return uid; }
    QString GetAdjustmentName() override { return name; }
    QString GetAdjustmentUID() override { return uid; }

    bool Apply(const QString&, QImage* image, const QRect&, const QSize&) override
    {
        ++renders;
        if (blocking)
        {
            entered.release();
            gate.acquire();
        }
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                image->setPixel(x, y, (image->pixel(x, y) & 0xff000000u) | (colour & 0x00ffffffu));
        return true;
    }

    // One settings widget per session, made on demand, owned here.
    VNAdjustmentWidget* GetSessionWidget(const QString& session) override
    {
        auto found = widgets.find(session);
        return found == widgets.end() ? nullptr : found->second.data();
    }
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override
    {
        if (!widgets[session])
            widgets[session] = new VNAdjustmentWidget;
        return widgets[session];
    }

    // Lets held renders go on, and every later one.
    void Release()
    {
        blocking = false;
        gate.release(1000);
    }

    QString uid;
    QString name;
    QRgb colour;
    std::atomic<bool> blocking{false};
    std::atomic<int> renders{0};
    QSemaphore entered;
    QSemaphore gate;
    std::map<QString, QPointer<VNAdjustmentWidget>> widgets;
};

// Uids of the test effects.
inline QString RedUID() { return QStringLiteral("{a1000000-0000-0000-0000-0000000000a1}"); }
inline QString GreenUID() { return QStringLiteral("{a1000000-0000-0000-0000-0000000000a2}"); }
inline QString BlueUID() { return QStringLiteral("{a1000000-0000-0000-0000-0000000000a3}"); }
inline QString ExcludedUID() { return QStringLiteral("{00000000-0000-0000-0000-000000000017}"); }

// The tile store and the registered effects: red and green (green also a
// filter) and blue, plus the colour replacement id, all usable in styles.
struct Effects
{
    Effects()
    {
        qRegisterMetaType<QSharedPointer<QImage>>("QSharedPointer<QImage>");
        KLTileManager::InitInstance(true);
        VNAdjustmentManager::InitInstance();
        for (TintEffect* effect : {&red, &green, &blue, &excluded})
            VNAdjustmentManager::GetInstance()->Register(effect);
    }
    ~Effects()
    {
        red.Release();
        green.Release();
        blue.Release();
        QThreadPool::globalInstance()->waitForDone();
        VNAdjustmentManager::ReleaseInstance();
        KLTileManager::ReleaseInstance();
    }
    Effects(const Effects&) = delete;
    Effects& operator=(const Effects&) = delete;

    TintEffect red{RedUID(), QStringLiteral("Red"), 4, 0xffff0000};
    TintEffect green{GreenUID(), QStringLiteral("Green"), 12, 0xff00ff00};
    TintEffect blue{BlueUID(), QStringLiteral("Blue"), 4, 0xff0000ff};
    TintEffect excluded{ExcludedUID(), QStringLiteral("Color Replacement"), 4, 0xffffff00};
};

// A style manager in a private folder with two groups, "Warm" (styles "Red"
// and "Red Green") and "Cool" (style "Blue"), and a style "Loose" without a
// group holding the excluded effect only.
struct Presets
{
    Presets()
        : scope(folder.path())
    {
        manager = scope.manager;
        warm = manager->CreateGroup(QStringLiteral("Warm"));
        cool = manager->CreateGroup(QStringLiteral("Cool"));
        red = manager->CreateStyle(QStringLiteral("Red"), warm);
        red->AppendEffect(RedUID(), QByteArray("r"), true);
        redGreen = manager->CreateStyle(QStringLiteral("Red Green"), warm);
        redGreen->AppendEffect(RedUID(), QByteArray("r"), true);
        redGreen->AppendEffect(GreenUID(), QByteArray("g"), true);
        blue = manager->CreateStyle(QStringLiteral("Blue"), cool);
        blue->AppendEffect(BlueUID(), QByteArray("b"), true);
        loose = manager->CreateStyle(QStringLiteral("Loose"), nullptr);
        loose->AppendEffect(ExcludedUID(), QByteArray("x"), true);
    }

    QTemporaryDir folder;
    ScopedStyleManager scope;
    KLStyleManager* manager = nullptr;
    KLStyleGroup* warm = nullptr;
    KLStyleGroup* cool = nullptr;
    KLStyle* red = nullptr;
    KLStyle* redGreen = nullptr;
    KLStyle* blue = nullptr;
    KLStyle* loose = nullptr;
};

// A main window with a document area; documents open in real views with
// their undo stacks. Made before the panel, so the panel follows the area.
struct Area
{
    Area()
    {
        LayersTest::UseLookAndTheme();
        mdi = new KLMdiArea(&window);
        area = new KLDocumentArea(&window);
        window.setCentralWidget(area);
        window.resize(700, 500);
        manager = std::make_unique<TestDocumentManager>(area, &list);
    }
    ~Area()
    {
        delete area;
        manager.reset();
    }
    // A grey document; prepare runs before it opens (and so before the
    // panel sees it).
    KLDocumentInterface* Open(DocumentFixture& fixture,
                              const std::function<void(KLDocumentInterface*)>& prepare = {},
                              const QSize& size = QSize(24, 16))
    {
        KLDocumentInterface* document = fixture.CreateWithLayers(size, {0xff808080});
        document->SetDocumentName(QStringLiteral("Doc%1").arg(++opened));
        if (prepare)
            prepare(document);
        manager->AddDocument(document, QString(), QByteArray());
        return document;
    }
    KLMdiSubWindow* SubwindowOf(KLDocumentInterface* document) const { return manager->SubwindowOf(document); }
    VNDocumentView* ViewOf(KLDocumentInterface* document) const
    {
        KLMdiSubWindow* subwindow = SubwindowOf(document);
        return subwindow ? qobject_cast<VNDocumentWidget*>(subwindow->GetWidget())->GetView() : nullptr;
    }
    void Activate(KLDocumentInterface* document) { area->SetActiveSubWindow(SubwindowOf(document)); }

    QMainWindow window;
    KLMdiArea* mdi = nullptr;
    KLDocumentArea* area = nullptr;
    KLDocumentsComboBox list;
    std::unique_ptr<TestDocumentManager> manager;
    int opened = 0;
};

// What a modal box or dialog showed when it was answered.
struct Shown
{
    QString title;
    QString text;
    QStringList buttons;
};

// Answers the modal widgets in the order they come: each answer gets the
// widget; what every box showed is kept.
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget*)>;

    ModalAnswers()
    {
        connect(&timer, &QTimer::timeout, this, [this] { Poll(); });
        timer.start(5);
    }
    void Add(const Answer& answer) { answers.enqueue(answer); }
    // A message box answered with the button of that text.
    void Press(const QString& button)
    {
        Add([button](QWidget* box) {
            for (QPushButton* push : box->findChildren<QPushButton*>())
            {
                if (push->text() == button)
                {
                    push->click();
                    return;
                }
            }
            qWarning("No button \"%s\" in the box.", qPrintable(button));
            static_cast<KLDialog*>(box)->Reject();
        });
    }
    // A new style dialog accepted with that name (empty: as proposed), or cancelled.
    void NameStyle(const QString& name, bool accept = true)
    {
        Add([name, accept, this](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("m_pStyleName"));
            proposed << (edit ? edit->text() : QString());
            if (edit && !name.isEmpty())
                edit->setText(name);
            if (accept)
                static_cast<KLDialog*>(dialog)->Accept();
            else
                static_cast<KLDialog*>(dialog)->Reject();
        });
    }
    bool Done() const { return answers.isEmpty(); }

    QList<Shown> shown;
    QStringList proposed;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last || answers.isEmpty())
            return;
        last = modal;
        Shown seen;
        seen.title = modal->windowTitle();
        if (auto* text = modal->findChild<QTextBrowser*>())
            seen.text = text->toPlainText();
        for (QPushButton* push : modal->findChildren<QPushButton*>())
        {
            if (!push->text().isEmpty() && push->isVisible())
                seen.buttons << push->text();
        }
        shown << seen;
        answers.dequeue()(modal);
    }

    QTimer timer;
    QQueue<Answer> answers;
    QPointer<QWidget> last;
};

// The panel's log lines while it lives.
class LogLines
{
public:
    LogLines()
    {
        Instance() = this;
        previous = qInstallMessageHandler(&LogLines::Handle);
    }
    ~LogLines()
    {
        qInstallMessageHandler(previous);
        Instance() = nullptr;
    }
    QStringList Lines() const
    {
        QMutexLocker locker(&lock);
        return lines;
    }

private:
    static LogLines*& Instance()
    {
        static LogLines* instance = nullptr;
        return instance;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogLines* self = Instance();
        if (self && message.contains(QLatin1String("KLImageStyleWidget_p")))
        {
            QMutexLocker locker(&self->lock);
            self->lines << message.section(QLatin1String("\". "), 1);
            return;
        }
        if (self && self->previous)
            self->previous(type, context, message);
    }

    mutable QMutex lock;
    QStringList lines;
    QtMessageHandler previous = nullptr;
};

// The colour of a picture's centre pixel, without alpha.
inline QRgb Centre(const QImage& image)
{
    return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2) & 0x00ffffffu;
}
} // namespace StyleTest
