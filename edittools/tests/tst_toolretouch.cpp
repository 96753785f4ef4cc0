// The eraser, dodge, burn, blur and clone stamp tools in a real document
// area with the brush presets plug-in: their identity and first-start
// values, the user values saved and read back, which layers they paint on,
// the pixels a stroke leaves with its one exact undo step, and the stamp's
// source, its layer upkeep and its alignment.

#include "EditToolsTestSupport.h"
#include "KLBrushSettings.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "OToolBoxButton.h"
#include "OpenTestSupport.h"
#include "KeloAppKeyHook.h"
#include "PaintTestSupport.h"
#include "PushFailureTestSupport.h"
#include "TestAdjustment.h"
#include "ToolBaseTestSupport.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNBlurTool.h"
#include "VNBlurToolbar.h"
#include "VNBrushPanel.h"
#include "VNBurnTool.h"
#include "VNDodgeBurnCorrection.h"
#include "VNDodgeTool.h"
#include "VNDodgeToolbar.h"
#include "VNEraserTool.h"
#include "VNEraserToolbar.h"
#include "VNStampTool.h"
#include "VNStampToolbar.h"
#include "VNToolGroupManager.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace
{
using RetouchImage = KLDocumentInterface::Image;

// The layer that the strokes paint on (model row 0) and its colour.
constexpr uint RetouchLayer = 1;
// Opaque, with R 64, G 96 and B 128. The stamp and blur tests compare against it without filling
// the layer themselves, so it must stay equal to the colour the document area gives layer 1.
constexpr quint32 RetouchColour = 0xFF406080u;

// The tool comes back uninitialised, and callers run Initialize() before they use its tool bar. A
// kind that matches none of the names gives the blur tool, so a misspelt data row would test that
// one without an error.
std::unique_ptr<VNBrushToolGeneral> RetouchMake(const QString& kind)
{
    if (kind == QLatin1String("eraser"))
        return std::make_unique<VNEraserTool>();
    if (kind == QLatin1String("dodge"))
        return std::make_unique<VNDodgeTool>();
    if (kind == QLatin1String("burn"))
        return std::make_unique<VNBurnTool>();
    if (kind == QLatin1String("stamp"))
        return std::make_unique<VNStampTool>();
    return std::make_unique<VNBlurTool>();
}

// Removing a group name drops every key below it. The names must match the groups the tools save
// under, which settingsRoundTrip() derives from the tool's name without its spaces; a group left
// out here would carry values from one test into the next.
void RetouchForget()
{
    QSettings user(VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini"), QSettings::IniFormat);
    for (const char* group : {"EraserTool", "DodgeTool", "BurnTool", "BlurTool", "StampTool"})
        user.remove(QLatin1String(group));
}

// Reads the file directly instead of through a tool, so a test sees what was really stored. A key
// that was never written gives an invalid QVariant, which burnBar() relies on.
QVariant RetouchStored(const QString& key)
{
    QSettings user(VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini"), QSettings::IniFormat);
    return user.value(key);
}

// The managers and the presets plug-in, with the user values forgotten.
struct RetouchSetUp
{
    // The managers are a member and so are complete before this body runs: the plug-in is loaded
    // into a process that already has them, and after the old user values are gone.
    RetouchSetUp()
    {
        RetouchForget();
        VNApplication::LoadPlugin(PaintTest::BrushStoreFile());
    }
    // The body of a destructor runs before the members are destroyed, so the plug-in is unloaded
    // while the managers still exist.
    ~RetouchSetUp() { VNApplication::UnloadPlugins(); }
    RetouchSetUp(const RetouchSetUp&) = delete;
    RetouchSetUp& operator=(const RetouchSetUp&) = delete;
    EditToolsTest::Managers managers;
};

// A tool of the kind active on document A with its first layer selected and
// a hard round brush of 9 pixels current: a click covers its centre fully.
struct RetouchFixture
{
    // The order matters: the tool is initialised before its action is activated, and document A is
    // reported as current before that, so that the activation finds a view. Callers check
    // `activated`, as a constructor cannot fail a test. LoadSettings() is not called, so a test
    // that needs certain tool bar values sets them itself.
    explicit RetouchFixture(const QString& kind)
        : tool(RetouchMake(kind))
    {
        tool->Initialize();
        area.Report(area.a);
        activated = VNToolGroupManager::Activate(tool->GetAction());
        // Row 0 of the layer model is layer 1: rows count from zero and layers from one.
        // ClearAndSelect leaves it as the only selected layer.
        QItemSelectionModel* selection = area.View(0)->GetLayerSelection();
        selection->select(selection->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        KLBrushSettings* settings = tool->GetToolbar()->GetBrushes();
        // Selecting an index changes the current brush, which is then asked for its type. The loop
        // stops at the first match and so leaves that brush current; if none of the first four
        // matches, the last one tried stays current with its own size and hardness.
        for (int k = 0; k < 4; ++k)
        {
            tool->SelectBrushByIndex(k);
            IBrush* brush = settings->GetCurrentBrush();
            if (brush && brush->GetTypeID() == QLatin1String("{00000000-0000-0000-0000-000000000001}"))
            {
                brush->SetSize(9);
                brush->SetHardness(100);
                break;
            }
        }
    }
    // The tool goes first, while the area, the plug-in and the managers are still there for it to
    // detach from.
    ~RetouchFixture() { tool.reset(); }
    RetouchFixture(const RetouchFixture&) = delete;
    RetouchFixture& operator=(const RetouchFixture&) = delete;

    KLDocumentInterface* Document() const { return area.documents.at(0); }
    KeloUndoStack* History() const { return area.View(0)->GetHistory(); }
    // The clone is made under the read lock, so the returned image can be compared after the lock
    // is gone. A layer without a mask gives an empty image instead of a null access.
    RetouchImage Read(bool mask, uint layer = RetouchLayer) const
    {
        KLDocumentLayerLockerForRead locker(Document(), layer);
        const RetouchImage* image = mask ? Document()->GetMaskImage(layer) : Document()->GetLayerImage(layer);
        return image ? image->Clone() : RetouchImage();
    }
    // A stroke from `from` to `to` (a click when they are equal), waited
    // for to its undo step.
    bool Stroke(const QPointF& from, const QPointF& to)
    {
        // Counted before the press, so the wait below is for one step more than before and the
        // method can be called repeatedly on the same history.
        const int steps = History()->count();
        tool->MousePress(from, Qt::LeftButton, Qt::LeftButton);
        if (from != to)
        {
            // The pointer goes out to `to` and comes back to `from`, where the button is released.
            // A stroke with two different points therefore passes over its start twice, which the
            // scrub rows of strokes() need.
            tool->MouseMove(to, from, Qt::LeftButton);
            tool->MouseMove(from, to, Qt::LeftButton);
        }
        tool->MouseRelease(from, Qt::LeftButton, Qt::NoButton);
        // The step may arrive after the release, so the event loop runs until the count has grown
        // by exactly one and the tool is idle again. Two steps for one stroke, or none, end in the
        // timeout and return false.
        return QTest::qWaitFor([&] { return History()->count() == steps + 1 && tool->CanActivate(); }, VARNEX_TRY_TIMEOUT_MS);
    }

    // Declared first, so it is built before the area and the tool and destroyed after them. Moving
    // it down would create the tool before the plug-in is loaded.
    RetouchSetUp setUp;
    ToolBaseTest::AreaFixture area;
    std::unique_ptr<VNBrushToolGeneral> tool;
    bool activated = false;
};

// Alt held or released as the application's key hook sees it.
void RetouchAlt(bool down)
{
    // Asking for the instance first makes sure the hook is there before the event is sent.
    // sendEvent() delivers at once, so Alt has changed when this function returns; each press
    // needs a matching release, or later clicks would count as Alt-clicks.
    KeloAppKeyHook::instance();
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Alt,
                    down ? Qt::AltModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(qApp, &event);
}

// Works out the expected pixel by running the tool's own correction class on a single value, so
// the strokes are tested for how often and where they apply it, not for its formula. The exposure
// is a percentage: 60 becomes 0.6. With `times` 2 the second pass starts from the stored result of
// the first, as a second stroke does.
template <class Correction>
quint32 RetouchCorrected(quint32 value, int exposure, int range, int times)
{
    KLRGBA32i p(value);
    const Correction correction(exposure / 100.0, VNToneRangeCorrection::RangeType(range));
    for (int k = 0; k < times; ++k)
        correction(p);
    return quint32(p);
}
} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists. Each test builds its own set-up or fixture, which clears the stored user values,
// so no test depends on the order of the others.
class tst_toolretouch : public QObject
{
    Q_OBJECT

private slots:
    void identity_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("caption");
        // -1 stands for a tool without a place in the tool box; identity() then expects no button
        // from it.
        QTest::addColumn<int>("toolBox");
        QTest::addColumn<QKeySequence>("shortcut");
        // The preset index expected on a first start, provided the list is long enough; identity()
        // expects 0 otherwise.
        QTest::addColumn<int>("brush");
        QTest::newRow("eraser") << "eraser" << "{00000000-0000-0000-0000-000000000006}" << "Eraser tool" << 6
                                << QKeySequence(Qt::Key_E) << 0;
        QTest::newRow("dodge") << "dodge" << "{00000000-0000-0000-0000-000000000012}" << "Dodge tool" << -1
                               << QKeySequence() << 3;
        QTest::newRow("burn") << "burn" << "{00000000-0000-0000-0000-000000000013}" << "Burn tool" << -1
                              << QKeySequence() << 3;
        QTest::newRow("blur") << "blur" << "{00000000-0000-0000-0000-000000000009}" << "Blur tool" << 5
                              << QKeySequence() << 0;
        QTest::newRow("stamp") << "stamp" << "{00000000-0000-0000-0000-000000000008}" << "Stamp tool" << 8
                               << QKeySequence(Qt::Key_S) << 0;
    }

    // Identity, the tool-box place, and the tool bar after a first start
    // without stored values.
    void identity()
    {
        QFETCH(QString, kind);
        QFETCH(QString, uid);
        QFETCH(QString, caption);
        QFETCH(int, toolBox);
        QFETCH(QKeySequence, shortcut);
        QFETCH(int, brush);
        // Made before the tool, so that the managers and the presets exist and no stored value is
        // left when the tool loads its settings.
        RetouchSetUp setUp;
        std::unique_ptr<VNBrushToolGeneral> tool = RetouchMake(kind);
        QCOMPARE(tool->GetUID(), uid);
        QCOMPARE(tool->GetCaption(), caption);
        QCOMPARE(tool->GetToolBoxIndex(), toolBox);
        QCOMPARE(tool->GetShortcut(), shortcut);
        // This is not the same as a default QRect, whose width and height are 0; here both are -1,
        // and QRect() would not compare equal.
        QCOMPARE(tool->GetDirtyRect(), QRect(0, 0, -1, -1));
        if (toolBox == -1)
        {
            // The unique_ptr takes the result, so a button returned against expectation is still
            // deleted.
            std::unique_ptr<OToolBoxButton> button(tool->CreateToolButton());
            QVERIFY(!button);
        }
        tool->Initialize();
        tool->LoadSettings();
        VNBrushToolbarWidget* bar = tool->GetToolbar();
        QVERIFY(bar);
        // The stored default where the list holds that many brushes.
        KLBrushSettings* brushes = tool->GetToolbar()->GetBrushes();
        // Going to the last brush and reading the index gives the highest valid one without a
        // count. The tool then returns to the first brush and loads again, so the index checked
        // next comes from LoadSettings() and not from this detour.
        brushes->LastBrush();
        const int last = tool->GetCurrentBrushIndex();
        brushes->FirstBrush();
        tool->LoadSettings();
        // With three presets the last index is 2: the dodge tool's default of 3 does not fit and 0
        // is expected. With four or more presets 3 itself is expected.
        QCOMPARE(tool->GetCurrentBrushIndex(), brush <= last ? brush : 0);
        QVERIFY(qobject_cast<VNBrushPanel*>(tool->GetBrushPanel())->IsPreviewVisible());
        QVERIFY(!tool->GetAction()->IsChecked());
        // The casts pick the checks by the kind of tool bar. The burn tool has a VNDodgeToolbar,
        // so it goes through the dodge branch and must show the same first values.
        if (auto* eraser = qobject_cast<VNEraserToolbar*>(bar))
            QCOMPARE(QList<int>({eraser->GetSize(), eraser->GetSpacing(), eraser->GetOpacity()}),
                     QList<int>({16, 10, 100}));
        if (auto* dodge = qobject_cast<VNDodgeToolbar*>(bar))
            QCOMPARE(QList<int>({dodge->GetSize(), dodge->GetSpacing(), dodge->GetRange(), dodge->GetExposure()}),
                     QList<int>({16, 10, 2, 50}));
        if (auto* blur = qobject_cast<VNBlurToolbar*>(bar))
        {
            QCOMPARE(QList<int>({blur->GetSize(), blur->GetSpacing(), blur->GetOpacity(), blur->GetBlendMode()}),
                     QList<int>({16, 10, 100, 0}));
            QVERIFY(blur->SampleAll());
        }
        if (auto* stamp = qobject_cast<VNStampToolbar*>(bar))
        {
            QCOMPARE(QList<int>({stamp->GetSize(), stamp->GetSpacing(), stamp->GetOpacity(), stamp->GetBlendMode()}),
                     QList<int>({16, 10, 100, 0}));
            QVERIFY(stamp->IsAllLayers());
            QVERIFY(stamp->IsAligned());
        }
    }

    // The burn tool bar is a dodge tool bar with the burn title, and each
    // tool keeps its own values.
    void burnBar()
    {
        RetouchSetUp setUp;
        {
            // The inner block destroys the burn tool before the dodge tool is made, so only what
            // was saved could pass from one to the other.
            VNBurnTool burn;
            burn.Initialize();
            auto* bar = qobject_cast<VNDodgeToolbar*>(burn.GetToolbar());
            QVERIFY(bar);
            QCOMPARE(bar->windowTitle(), QStringLiteral("Burn brush toolbar"));
            bar->SetExposure(20);
            bar->SetRange(0);
            burn.SaveSettings();
        }
        QCOMPARE(RetouchStored(QStringLiteral("BurnTool/exposure")).toInt(), 20);
        QCOMPARE(RetouchStored(QStringLiteral("BurnTool/range")).toInt(), 0);
        // An invalid value means that the key is absent, which shows that saving the burn tool
        // wrote nothing into the dodge tool's group.
        QVERIFY(!RetouchStored(QStringLiteral("DodgeTool/exposure")).isValid());
        VNDodgeTool dodge;
        dodge.Initialize();
        dodge.LoadSettings();
        auto* bar = qobject_cast<VNDodgeToolbar*>(dodge.GetToolbar());
        QCOMPARE(bar->windowTitle(), QStringLiteral("Dodge brush toolbar"));
        // The burn tool saved 20 and 0. Seeing 50 and 2 here means the dodge tool fell back to its
        // own first-start values although both tools share a tool bar class.
        QCOMPARE(bar->GetExposure(), 50);
        QCOMPARE(bar->GetRange(), 2);
    }

    void settingsRoundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("eraser") << "eraser";
        QTest::newRow("dodge") << "dodge";
        QTest::newRow("burn") << "burn";
        QTest::newRow("blur") << "blur";
        QTest::newRow("stamp") << "stamp";
    }

    // Values set in the tool bar are stored under the tool's group and read
    // back into a new tool.
    void settingsRoundTrip()
    {
        QFETCH(QString, kind);
        RetouchSetUp setUp;
        // What the tool bar shows, as "key" -> value, read back the same.
        const auto shown = [](VNBrushToolGeneral& tool) {
            // The keys are the very names used in the settings file, so one map serves both for
            // the check of the file and for the comparison with the new tool. A tool bar value
            // missing from this map is not tested at all.
            QVariantMap values;
            values[QStringLiteral("brush")] = tool.GetCurrentBrushIndex();
            // Stored as a number and not as a boolean, so it is put into the map as 1 or 0 to give
            // the same text as the file.
            values[QStringLiteral("Active")] = tool.GetAction()->IsChecked() ? 1 : 0;
            values[QStringLiteral("panelpreview")] =
                qobject_cast<VNBrushPanel*>(tool.GetBrushPanel())->IsPreviewVisible();
            VNBrushToolbarWidget* bar = tool.GetToolbar();
            if (auto* eraser = qobject_cast<VNEraserToolbar*>(bar))
            {
                values[QStringLiteral("size")] = eraser->GetSize();
                values[QStringLiteral("spacing")] = eraser->GetSpacing();
                values[QStringLiteral("opacity")] = eraser->GetOpacity();
            }
            if (auto* dodge = qobject_cast<VNDodgeToolbar*>(bar))
            {
                values[QStringLiteral("size")] = dodge->GetSize();
                values[QStringLiteral("spacing")] = dodge->GetSpacing();
                values[QStringLiteral("range")] = dodge->GetRange();
                values[QStringLiteral("exposure")] = dodge->GetExposure();
            }
            if (auto* blur = qobject_cast<VNBlurToolbar*>(bar))
            {
                values[QStringLiteral("size")] = blur->GetSize();
                values[QStringLiteral("spacing")] = blur->GetSpacing();
                // The blur tool keeps its opacity under the key "strength", unlike the eraser and
                // the stamp, which use "opacity".
                values[QStringLiteral("strength")] = blur->GetOpacity();
                values[QStringLiteral("mode")] = blur->GetBlendMode();
                values[QStringLiteral("sampleall")] = blur->SampleAll();
            }
            if (auto* stamp = qobject_cast<VNStampToolbar*>(bar))
            {
                values[QStringLiteral("size")] = stamp->GetSize();
                values[QStringLiteral("spacing")] = stamp->GetSpacing();
                values[QStringLiteral("opacity")] = stamp->GetOpacity();
                values[QStringLiteral("mode")] = stamp->GetBlendMode();
                values[QStringLiteral("alllayers")] = stamp->IsAllLayers();
                values[QStringLiteral("aligned")] = stamp->IsAligned();
            }
            return values;
        };
        QVariantMap saved;
        QString group;
        {
            std::unique_ptr<VNBrushToolGeneral> tool = RetouchMake(kind);
            tool->Initialize();
            // Must give the same names that RetouchForget() clears.
            group = tool->GetName().remove(QLatin1Char(' '));
            VNBrushToolbarWidget* bar = tool->GetToolbar();
            // All these values differ from the first-start ones (size 16, spacing 10, opacity 100,
            // mode 0, brush 0 or 3), so a tool that ignored the file and kept its defaults could
            // not pass.
            tool->SelectBrushByIndex(2);
            bar->SetSize(31);
            bar->SetSpacing(22);
            bar->SetOpacity(40);
            bar->SetBlendMode(2);
            if (auto* dodge = qobject_cast<VNDodgeToolbar*>(bar))
            {
                dodge->SetRange(1);
                dodge->SetExposure(70);
            }
            if (auto* blur = qobject_cast<VNBlurToolbar*>(bar))
                blur->SetSampleAll(false);
            if (auto* stamp = qobject_cast<VNStampToolbar*>(bar))
            {
                stamp->SetAllLayers(false);
                stamp->SetAligned(false);
            }
            qobject_cast<VNBrushPanel*>(tool->GetBrushPanel())->DisplayPreview(false);
            tool->GetAction()->SetChecked(true);
            // Taken from the tool bar after the setters, so the comparison follows what the tool
            // really holds, even where a setter should adjust a value. It must be read before the
            // tool is destroyed at the end of the block.
            saved = shown(*tool);
            tool->SaveSettings();
        }
        // Compared as text because an INI file holds text: 31 and "31", or true and "true", count
        // as equal here.
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            QCOMPARE(RetouchStored(group + QLatin1Char('/') + it.key()).toString(), it.value().toString());
        std::unique_ptr<VNBrushToolGeneral> tool = RetouchMake(kind);
        tool->Initialize();
        tool->LoadSettings();
        // Here the maps are compared as a whole, so a key that only one side has fails as well.
        QCOMPARE(shown(*tool), saved);
    }

    void canPaint_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("layer");
        // Lock flags as SetLockFlags() takes them: 0 for none, then 1, 2, 4 and 8, named by the
        // rows below.
        QTest::addColumn<uint>("locks");
        QTest::addColumn<bool>("paints");
        for (const char* kind : {"eraser", "dodge", "burn"})
        {
            const bool correction = QByteArray(kind) != "eraser";
            // Returns a QByteArray that lives until the end of the statement it is used in; that
            // is long enough, as newRow() copies the name.
            const auto row = [kind](const char* what) { return QByteArray(kind) + ' ' + what; };
            QTest::newRow(row("raster")) << kind << "raster" << 0u << true;
            QTest::newRow(row("transparent pixels locked")) << kind << "raster" << 1u << true;
            QTest::newRow(row("image pixels locked")) << kind << "raster" << 2u << false;
            QTest::newRow(row("position locked")) << kind << "raster" << 4u << true;
            QTest::newRow(row("all locked")) << kind << "raster" << 8u << false;
            QTest::newRow(row("text")) << kind << "text" << 0u << false;
            QTest::newRow(row("adjustment")) << kind << "adjustment" << 0u << false;
            // Only the eraser works on a selected mask; dodge and burn are tone corrections and
            // refuse it.
            QTest::newRow(row("mask")) << kind << "mask" << 0u << !correction;
        }
    }

    // Whether a stroke may start on the selected layer; a refused press
    // leaves no lock and no undo step.
    void canPaint()
    {
        QFETCH(QString, kind);
        QFETCH(QString, layer);
        QFETCH(uint, locks);
        QFETCH(bool, paints);
        RetouchFixture f(kind);
        QVERIFY(f.activated);
        // Declared after the fixture and therefore destroyed before the document. The adjustment
        // layer is made with a pointer to it, which is why that layer is deleted at the end of the
        // test.
        TestAdjustment adjustment;
        KLDocumentInterface* document = f.Document();
        QVERIFY(ToolBaseTest::MakeLayerKind(f.area, RetouchLayer, layer, locks, &adjustment));
        QCOMPARE(f.tool->CanPaint(), paints);
        // CanPaint() alone could disagree with what a press does, so the answer is confirmed by a
        // real click: either it yields its undo step, or PressRefused() returns an empty text.
        if (paints)
            QVERIFY(f.Stroke(QPointF(20, 20), QPointF(20, 20)));
        else
            QCOMPARE(ToolBaseTest::PressRefused(*f.tool, f.History(), QPointF(20, 20)), QString());
        QVERIFY(!document->GetLockState());
        if (layer == QLatin1String("adjustment"))
            QVERIFY(document->DeleteLayer(RetouchLayer));
    }
    void strokes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("value"); // eraser: opacity; dodge, burn: exposure
        QTest::addColumn<int>("range");
        QTest::addColumn<uint>("locks");
        QTest::addColumn<bool>("toMask");
        QTest::addColumn<quint32>("start");
        QTest::addColumn<bool>("scrub"); // back and forth over the centre
        QTest::addColumn<int>("strokes");
        QTest::addColumn<quint32>("expected");
        QTest::addColumn<quint32>("compared"); // the bits of the pixel compared
        QTest::addColumn<int>("tolerance");    // per channel
        // Masks for the comparison. Where a pixel ends up fully transparent its colour has no
        // meaning, so those rows compare the alpha byte alone.
        const quint32 all = 0xFFFFFFFFu;
        const quint32 alpha = 0xFF000000u;
        QTest::newRow("eraser 100") << "eraser" << 100 << 0 << 0u << false << RetouchColour << false << 1 << 0u
                                    << alpha << 0;
        // Half of 255 is 127.5, so alpha may come out as 127 or 128; the tolerance of 1 accepts
        // both. The colour bytes must still be those of the start, since erasing lowers only
        // alpha.
        QTest::newRow("eraser 50 keeps colour")
            << "eraser" << 50 << 0 << 0u << false << RetouchColour << false << 1 << 0x80406080u << all << 1;
        // With transparency locked the eraser may not lower alpha and paints the background colour
        // instead; strokes() sets that to white, hence the expected value.
        QTest::newRow("eraser, transparent pixels locked")
            << "eraser" << 100 << 0 << 1u << false << RetouchColour << false << 1 << 0xFFFFFFFFu << all << 0;
        // The same lock flag does not hold for the mask: its pixels begin at full alpha and still
        // go to 0.
        QTest::newRow("eraser on the mask, transparent pixels locked")
            << "eraser" << 100 << 0 << 1u << true << RetouchColour << false << 1 << 0u << alpha << 0;
        for (const char* kind : {"dodge", "burn"})
        {
            const bool burn = QByteArray(kind) == "burn";
            // Chooses the correction that belongs to the tool, so both kinds share the rows below
            // and differ only in the expected value.
            const auto corrected = [burn](int exposure, int range, int times) {
                return burn ? RetouchCorrected<VNBurnCorrection>(RetouchColour, exposure, range, times)
                            : RetouchCorrected<VNDodgeCorrection>(RetouchColour, exposure, range, times);
            };
            const auto row = [kind](const QString& what) { return (QLatin1String(kind) + ' ' + what).toUtf8(); };
            for (int range = 0; range < 3; ++range)
            {
                // An exposure of 0 must leave the pixel exactly as it was in each of the three
                // ranges, even when the stroke passes over it twice.
                QTest::newRow(row(QStringLiteral("exposure 0, range %1").arg(range)).constData())
                    << kind << 0 << range << 0u << false << RetouchColour << true << 1 << RetouchColour << all << 0;
                QTest::newRow(row(QStringLiteral("exposure 60, range %1").arg(range)).constData())
                    << kind << 60 << range << 0u << false << RetouchColour << false << 1 << corrected(60, range, 1)
                    << all << 0;
            }
            // Two passes inside one stroke must equal one correction, not two: the effect depends
            // on how far the stroke covers a pixel, not on how often the brush crosses it.
            QTest::newRow(row(QStringLiteral("passes over the centre as one")).constData())
                << kind << 80 << 1 << 0u << false << RetouchColour << true << 1 << corrected(80, 1, 1) << all << 0;
            // A new stroke starts from the pixels the last one left, so here the correction is
            // applied twice.
            QTest::newRow(row(QStringLiteral("a second stroke compounds")).constData())
                << kind << 80 << 1 << 0u << false << RetouchColour << false << 2 << corrected(80, 1, 2) << all << 0;
            QTest::newRow(row(QStringLiteral("transparent stays")).constData())
                << kind << 100 << 0 << 0u << false << 0u << true << 1 << 0u << alpha << 0;
            // These tools change colour and leave alpha alone, so the transparency lock does not
            // hinder them; the result is the same as without the lock.
            QTest::newRow(row(QStringLiteral("transparent pixels locked")).constData())
                << kind << 60 << 2 << 1u << false << RetouchColour << false << 1 << corrected(60, 2, 1) << all << 0;
        }
    }

    // The centre of the strokes as the tool makes it, the pixels far away
    // untouched, and each stroke one exact undo step.
    void strokes()
    {
        QFETCH(QString, kind);
        QFETCH(int, value);
        QFETCH(int, range);
        QFETCH(uint, locks);
        QFETCH(bool, toMask);
        QFETCH(quint32, start);
        QFETCH(bool, scrub);
        QFETCH(int, strokes);
        QFETCH(quint32, expected);
        QFETCH(quint32, compared);
        QFETCH(int, tolerance);
        RetouchFixture f(kind);
        QVERIFY(f.activated);
        // Needed by the two rows with locked transparency: the eraser lays down white on the
        // layer, while black is the background set for the mask.
        VNApplication::SetBackground(Qt::white);
        VNApplication::SetMaskBackground(Qt::black);
        KLDocumentInterface* document = f.Document();
        {
            // The block ends the write lock before the stroke, which takes its own lock on the
            // document.
            KLDocumentLayerLockerForWrite locker(document, RetouchLayer);
            document->GetLayerImage(RetouchLayer)->Fill(KLRGBA32i(start));
        }
        if (toMask)
        {
            // A white mask of the document's full size. The model counts rows from zero, so layer
            // 1 is row 0; selecting the mask there directs the stroke to it and not to the layer's
            // image.
            QVERIFY(document->CreateMask(RetouchLayer, DocumentFixture::Filled(QSize(64, 48), 0xFFFFFFFFu), true));
            f.area.View(0)->GetModel()->SetMaskSelected(RetouchLayer - 1, true);
        }
        document->SetLockFlags(RetouchLayer, locks);
        VNBrushToolbarWidget* bar = f.tool->GetToolbar();
        // `value` goes to the opacity of whichever tool bar there is; for dodge and burn the same
        // number is then set as the exposure, the one that the expected pixel is computed from.
        bar->SetOpacity(value);
        if (auto* dodge = qobject_cast<VNDodgeToolbar*>(bar))
        {
            dodge->SetExposure(value);
            dodge->SetRange(range);
        }
        const QPointF centre(30, 24);
        // states[k] holds the image after k strokes, with the untouched one at index 0. The undo
        // and redo loops below index into it by that rule.
        QList<RetouchImage> states{f.Read(toMask)};
        for (int k = 0; k < strokes; ++k)
        {
            // The scrub reaches 3 pixels to the right, less than the 4.5 pixel radius of the
            // brush, so the centre stays under it all the way.
            QVERIFY(f.Stroke(centre, scrub ? centre + QPointF(3, 0) : centre));
            states << f.Read(toMask);
        }
        const quint32 got = PaintTest::Pixel(states.last(), 30, 24);
        // Compares byte by byte, from blue at shift 0 to alpha at shift 24, and skips a byte that
        // the mask leaves out. The tolerance holds for each channel alone: 0x7F against 0x80
        // differs by 1 and passes only where 1 is allowed.
        for (int shift : {0, 8, 16, 24})
        {
            if (!((compared >> shift) & 0xFFu))
                continue;
            const int a = int((got >> shift) & 0xFFu);
            const int b = int((expected >> shift) & 0xFFu);
            QVERIFY2(qAbs(a - b) <= tolerance,
                     qPrintable(QStringLiteral("%1 against %2").arg(got, 8, 16).arg(expected, 8, 16)));
        }
        // This pixel lies 28 columns and 21 rows from the centre, well outside a 9 pixel brush,
        // and must not change.
        QCOMPARE(PaintTest::Pixel(states.last(), 2, 45), PaintTest::Pixel(states.first(), 2, 45));
        QCOMPARE(f.History()->count(), strokes);
        // Undoing stroke k must bring back states[k - 1] over the whole image and not just at the
        // centre; the loop after it redoes the strokes in their first order.
        for (int k = strokes; k > 0; --k)
        {
            f.History()->undo();
            QCOMPARE(PaintTest::FirstDifference(f.Read(toMask), states.at(k - 1), states.first().GetRect()),
                     QStringLiteral("same"));
        }
        for (int k = 1; k <= strokes; ++k)
        {
            f.History()->redo();
            QCOMPARE(PaintTest::FirstDifference(f.Read(toMask), states.at(k), states.first().GetRect()),
                     QStringLiteral("same"));
        }
        QVERIFY(!document->GetLockState());
    }

    // The percentage is scaled to 0..255 and truncated: 1 gives 2.55 and so 2, and 50 gives 127.5
    // and so 127. Rounding would give 3 and 128 and fail these rows.
    void blurStrength_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("weight");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 2;
        QTest::newRow("50") << 50 << 127;
        QTest::newRow("100") << 100 << 255;
    }

    void blurStrength()
    {
        QFETCH(int, percent);
        QFETCH(int, weight);
        QCOMPARE(VNBlurTool::StrengthWeight(percent), weight);
    }

    void blurSampleAll_data()
    {
        QTest::addColumn<bool>("sampleAll");
        QTest::newRow("the layer alone") << false;
        QTest::newRow("all layers") << true;
    }

    // The bottom layer, flat, blurred alone stays as it was; sampled from
    // all layers it takes the look of the opaque layer above it.
    void blurSampleAll()
    {
        QFETCH(bool, sampleAll);
        RetouchFixture f(QStringLiteral("blur"));
        QVERIFY(f.activated);
        qobject_cast<VNBlurToolbar*>(f.tool->GetToolbar())->SetSampleAll(sampleAll);
        // Layers count from 1 at the top, so the bottom one of three is layer 3 and model row 2.
        const uint bottom = 3;
        QItemSelectionModel* selection = f.area.View(0)->GetLayerSelection();
        selection->select(selection->model()->index(int(bottom) - 1, 0), QItemSelectionModel::ClearAndSelect);
        const RetouchImage before = f.Read(false, bottom);
        const quint32 own = PaintTest::Pixel(before, 0, 0);
        // If both layers had the same colour, the check for all layers below would pass whatever
        // the tool sampled.
        QVERIFY(own != RetouchColour);
        QVERIFY(f.Stroke(QPointF(30, 24), QPointF(34, 24)));
        const RetouchImage after = f.Read(false, bottom);
        QCOMPARE(PaintTest::Pixel(after, 2, 45), own);
        // The pixel at (32, 24) lies in the middle of the stroke from 30 to 34. Blurring a flat
        // colour gives that same colour, so the result is exact: the colour of the top layer when
        // all are sampled, and no change at all when the bottom layer is sampled alone.
        if (sampleAll)
            QCOMPARE(PaintTest::Pixel(after, 32, 24), RetouchColour);
        else
            QCOMPARE(PaintTest::FirstDifference(after, before, before.GetRect()), QStringLiteral("same"));
        f.History()->undo();
        QCOMPARE(PaintTest::FirstDifference(f.Read(false, bottom), before, before.GetRect()), QStringLiteral("same"));
    }
    void stampSource_data()
    {
        QTest::addColumn<QString>("source"); // none, layer, deleted, adjustment
        QTest::addColumn<bool>("allLayers");
        QTest::addColumn<QString>("message");
        // Read only in the rows with an empty message. A refused stroke is checked against the
        // whole layer instead, so its value here has no effect.
        QTest::addColumn<quint32>("centre");
        const quint32 below = 0xFF102030u;
        QTest::newRow("no source") << "none" << false
                                   << "Varnex|Source area is not defined! Use 'Alt-Click' to define it." << RetouchColour;
        QTest::newRow("no source, all layers")
            << "none" << true << "Varnex|Source area is not defined! Use 'Alt-Click' to define it." << RetouchColour;
        // The second layer's own colour, which the stroke copies into the first layer.
        QTest::newRow("the layer below") << "layer" << false << "" << below;
        QTest::newRow("source layer deleted")
            << "deleted" << false
            << "Varnex|Could not use the stamp because the source layer is moved or deleted. Use \"Alt-click\" to "
               "define source area"
            << RetouchColour;
        // Sampling all layers does not need the source layer itself, so the stroke goes ahead; the
        // opaque top layer hides the rest and its colour is copied.
        QTest::newRow("source layer deleted, all layers") << "deleted" << true << "" << RetouchColour;
        QTest::newRow("adjustment source")
            << "adjustment" << false
            << "Varnex|Could not use the stamp because the source layer is an adjustment layer." << RetouchColour;
    }

    // An Alt-click on the second layer defines the source; a stroke on the
    // first layer then clones it, or is refused with one message and leaves
    // no undo step and no lock.
    void stampSource()
    {
        QFETCH(QString, source);
        QFETCH(bool, allLayers);
        QFETCH(QString, message);
        QFETCH(quint32, centre);
        RetouchFixture f(QStringLiteral("stamp"));
        QVERIFY(f.activated);
        // Valid because RetouchMake() returns a VNStampTool for "stamp".
        auto* tool = static_cast<VNStampTool*>(f.tool.get());
        qobject_cast<VNStampToolbar*>(tool->GetToolbar())->SetAllLayers(allLayers);
        KLDocumentInterface* document = f.Document();
        TestAdjustment adjustment;
        QItemSelectionModel* selection = f.area.View(0)->GetLayerSelection();
        if (source != QLatin1String("none"))
        {
            // The source layer is the one selected at the time of the Alt-click: row 1 is layer 2.
            // Alt stays down over both press and release and is let go afterwards, so that the
            // stroke further down paints instead of defining a new source.
            selection->select(selection->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
            RetouchAlt(true);
            tool->MousePress(QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
            tool->MouseRelease(QPointF(10, 10), Qt::LeftButton, Qt::NoButton);
            RetouchAlt(false);
            QCOMPARE(tool->GetSourceDocument(), document);
            QCOMPARE(tool->GetSourceLayer(), 2);
            QCOMPARE(tool->GetSourcePoint(), QPointF(10, 10));
            QCOMPARE(f.History()->count(), 0);
        }
        if (source == QLatin1String("deleted"))
        {
            // The tool hears of the deletion and drops the layer number, so the stroke below meets
            // a source document without a source layer.
            QVERIFY(document->DeleteLayer(2));
            QCOMPARE(tool->GetSourceLayer(), -1);
        }
        else if (source == QLatin1String("adjustment"))
        {
            // The new layer takes index 2 and pushes the old source down to 3, which the tool must
            // follow. The source is then set by hand to layer 2, now the adjustment layer.
            QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("A"), 2, &adjustment));
            QCOMPARE(tool->GetSourceLayer(), 3);
            tool->SetSource(document, QPointF(10, 10), 2);
        }
        // Back to the layer to paint on, as the Alt-click needed another selection.
        selection->select(selection->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        const RetouchImage before = f.Read(false);
        // In place before the press, so its list holds just the boxes that this stroke raises.
        OpenTest::BoxAnswerer answerer;
        // RetouchFixture::Stroke() is not used because it waits for an undo step, which a refused
        // stroke never adds; the end is seen by the tool becoming idle.
        tool->MousePress(QPointF(30, 24), Qt::LeftButton, Qt::LeftButton);
        tool->MouseRelease(QPointF(30, 24), Qt::LeftButton, Qt::NoButton);
        QTRY_VERIFY(tool->CanActivate());
        // The whole list is compared, so a message shown twice fails just as a missing one does.
        QCOMPARE(answerer.boxes, message.isEmpty() ? QStringList() : QStringList{message});
        if (message.isEmpty())
        {
            QTRY_COMPARE(f.History()->count(), 1);
            QCOMPARE(PaintTest::Pixel(f.Read(false), 30, 24), centre);
            f.History()->undo();
            QCOMPARE(PaintTest::FirstDifference(f.Read(false), before, before.GetRect()), QStringLiteral("same"));
        }
        else
        {
            QCOMPARE(f.History()->count(), 0);
            QCOMPARE(PaintTest::FirstDifference(f.Read(false), before, before.GetRect()), QStringLiteral("same"));
        }
        QVERIFY(!document->GetLockState());
        // The layer refers to the local `adjustment`, which is destroyed before the fixture's
        // document, so it has to be gone by then.
        if (source == QLatin1String("adjustment"))
            QVERIFY(document->DeleteLayer(2));
    }

    void stampLayerUpkeep_data()
    {
        QTest::addColumn<QString>("change");
        // Layer 1 is the top, so a smaller index is above. The source starts on layer 2: a layer
        // created at index 1 or 2 pushes it to 3, one deleted at index 1 moves it up to 1, and
        // changes at index 3 leave it alone.
        QTest::addColumn<uint>("index");
        QTest::addColumn<int>("layer");
        QTest::newRow("created below") << "created" << 3u << 2;
        QTest::newRow("created at") << "created" << 2u << 3;
        QTest::newRow("created above") << "created" << 1u << 3;
        QTest::newRow("deleted above") << "deleted" << 1u << 1;
        QTest::newRow("deleted itself") << "deleted" << 2u << -1;
        QTest::newRow("deleted below") << "deleted" << 3u << 2;
    }

    // The source stays on its layer while others come and go.
    // A paint step whose push throws adds no step and keeps the layer; the
    // command the stack never took is deleted (the leak checker sees it).
    void paintStepRefusedByTheStack()
    {
        RetouchFixture f(QStringLiteral("eraser"));
        QVERIFY(f.activated);
        const RetouchImage before = f.Read(false);
        const QRect geometry = f.Document()->GetLayerOffset(RetouchLayer);
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(f.History(), true);
        // Calls the paint step directly, without a stroke, so the exception from the stack reaches
        // the test. The same geometry and image serve as old and new state.
        QVERIFY_EXCEPTION_THROWN(f.tool->PushPaintCommand(geometry, geometry, before, QRect(), before, QRect(),
                                                          int(RetouchLayer), false),
                                 std::runtime_error);
        // The history stops throwing here, before the fixture is taken down.
        QObject::disconnect(throwing);
        QCOMPARE(f.History()->count(), 0);
        QCOMPARE(PaintTest::FirstDifference(f.Read(false), before, before.GetRect()), QStringLiteral("same"));
    }

    void stampLayerUpkeep()
    {
        QFETCH(QString, change);
        QFETCH(uint, index);
        QFETCH(int, layer);
        RetouchFixture f(QStringLiteral("stamp"));
        auto* tool = static_cast<VNStampTool*>(f.tool.get());
        KLDocumentInterface* document = f.Document();
        // Set directly, as no Alt-click is needed to test the bookkeeping of the layer number.
        tool->SetSource(document, QPointF(5, 5), 2);
        // The signals are emitted without changing the document's layers, so only the tool's
        // reaction to the index is tested.
        if (change == QLatin1String("created"))
            emit document->LayerCreated(index);
        else
            emit document->LayerDeleted(index);
        QCOMPARE(tool->GetSourceLayer(), layer);
        // A closing source document leaves no source.
        emit document->AboutToClose(document);
        QVERIFY(!tool->GetSourceDocument());
        QCOMPARE(tool->GetSourceLayer(), -1);
    }

    void stampReferences_data()
    {
        QTest::addColumn<bool>("aligned");
        QTest::newRow("aligned") << true;
        QTest::newRow("not aligned") << false;
    }

    // Aligned, the first stroke's reference stays; otherwise each stroke
    // starts again. A new source or a closing document forgets references.
    void stampReferences()
    {
        QFETCH(bool, aligned);
        RetouchFixture f(QStringLiteral("stamp"));
        auto* tool = static_cast<VNStampTool*>(f.tool.get());
        qobject_cast<VNStampToolbar*>(tool->GetToolbar())->SetAligned(aligned);
        KLDocumentInterface* a = f.area.documents.at(0);
        KLDocumentInterface* b = f.area.documents.at(1);
        tool->SetSource(a, QPointF(5, 5), 1);
        // Aligned, the second call for the same document is ignored and (20, 20) stays; otherwise
        // it replaces the first with (30, 25). Document b has a reference of its own that these
        // calls do not touch.
        tool->RememberReference(a, QPointF(20, 20));
        tool->RememberReference(a, QPointF(30, 25));
        tool->RememberReference(b, QPointF(7, 8));
        QCOMPARE(tool->GetReference(a), aligned ? QPointF(20, 20) : QPointF(30, 25));
        QCOMPARE(tool->GetReference(b), QPointF(7, 8));
        emit b->AboutToClose(b);
        // In the aligned case this point could be taken only if closing b had dropped (7, 8).
        tool->RememberReference(b, QPointF(1, 2));
        QCOMPARE(tool->GetReference(b), QPointF(1, 2));
        // The source moves to b, yet the reference of a is forgotten too: when aligned, (40, 40)
        // would otherwise be refused in favour of (20, 20).
        tool->SetSource(b, QPointF(6, 6), 1);
        tool->RememberReference(a, QPointF(40, 40));
        QCOMPARE(tool->GetReference(a), QPointF(40, 40));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below, after the class is complete.
VARNEX_TEST_MAIN(tst_toolretouch)
#include "tst_toolretouch.moc"
