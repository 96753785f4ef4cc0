// The batch output settings panel over real output settings: the eight lines
// and their tooltips for a table of settings (damaged values included), no
// batch and a deleted one, each editor storing exactly its values when
// accepted and nothing when cancelled, the live crop and transformation while
// their dialogs run, the remembered output folder, the folder structure menu,
// one connection per signal however often the same settings are attached, and
// settings deleted while an editor runs.
#include "BatchDialogTestSupport.h"
#include "GuiTestFonts.h"
#include "KLBatchAdvancedOutputDialog.h"
#include "KLBatchFSSettings.h"
#include "KLBatchOutputCropDialog.h"
#include "KLFileNamingDialog.h"
#include "KLLinkLabel.h"
#include "KLOutputFormatEditDialog.h"
#include "KLOutputImageSizeDialog.h"
#include "KLOutputTransformationDialog.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOptionButton>

#include <functional>

namespace
{
// Output settings that tell how many receivers each of their signals has.
class CountedSettings : public KLBatchOutputSettings
{
public:
    // No parent, as the tests keep these objects on the stack.
    CountedSettings()
        : KLBatchOutputSettings(nullptr)
    {
    }
    // QObject::receivers is protected, hence the subclass. It takes the string made by SIGNAL()
    // and counts connections, so two connections to the same slot give 2. A QSignalSpy on these
    // settings would be counted as well.
    int Receivers(const char* signal) const { return receivers(signal); }
};

// The ten change signals with their normalised signatures.
const char* const PanelChangeSignals[] = {
    SIGNAL(FormatChanged()),          SIGNAL(RestrictionChanged()),     SIGNAL(PathChanged()),
    SIGNAL(FolderStructureChanged()), SIGNAL(NamingChanged()),          SIGNAL(PrefixSeparatorChanged()),
    SIGNAL(SuffixSeparatorChanged()), SIGNAL(TransformationChanged()),  SIGNAL(CropChanged()),
    SIGNAL(AdvancedSettingsChanged())};

// The eight links in the order of the form's rows.
const char* const PanelLinks[] = {"m_pImageSize",    "m_pImageCrop",       "m_pTransformation", "m_pImageFormat",
                                  "m_pOutputFolder", "m_pFolderStructure", "m_pNaming",         "m_pAdvanced"};

KLLinkLabel* PanelLink(KLBatchFSSettings& panel, const char* name)
{
    KLLinkLabel* link = panel.findChild<KLLinkLabel*>(QLatin1String(name));
    // A missing link ends the whole run with its name, so the callers can use the result without a
    // null check.
    if (!link)
        qFatal("no link %s", name);
    return link;
}

// Keeps the order of PanelLinks, so entry 4 is the output folder; PanelLinesWith() relies on the
// same indexes.
QStringList PanelTexts(KLBatchFSSettings& panel)
{
    QStringList texts;
    for (const char* name : PanelLinks)
        texts << PanelLink(panel, name)->GetText();
    return texts;
}

// Same order as PanelTexts(). Kept apart from it because a link without text can still have a
// tooltip such as "Not set".
QStringList PanelTips(KLBatchFSSettings& panel)
{
    QStringList tips;
    for (const char* name : PanelLinks)
        tips << PanelLink(panel, name)->toolTip();
    return tips;
}

// Counts every change signal of the settings.
class PanelSignals
{
public:
    explicit PanelSignals(KLBatchOutputSettings* settings)
    {
        // One spy for each name, held by pointer because a QSignalSpy can be neither copied nor
        // moved into the vector. Create the object after the settings are prepared, or the
        // preparation is counted too.
        for (const char* signal : PanelChangeSignals)
            m_spies.emplace_back(std::make_unique<QSignalSpy>(settings, signal));
    }
    // The signals that came, by name, with their counts.
    QStringList Emitted() const
    {
        // Entries look like "PathChanged() x1". They come in the order of PanelChangeSignals, not
        // in the order of emission, and signals that didn't come are left out, so an empty list
        // means nothing changed.
        QStringList emitted;
        for (const auto& spy : m_spies)
            if (spy->count() > 0)
                emitted << QStringLiteral("%1 x%2").arg(QString::fromLatin1(spy->signal())).arg(spy->count());
        return emitted;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// Presses the dialog's OK or Cancel, whichever kind of buttons it has.
void PanelPress(QWidget* dialog, bool ok)
{
    // The box is tried first. A dialog without one must have its own buttons named m_pOk and
    // m_pCancel.
    if (auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox")))
    {
        box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return;
    }
    dialog->findChild<QPushButton*>(ok ? QStringLiteral("m_pOk") : QStringLiteral("m_pCancel"))->click();
}

// Clicks the link and answers the dialog it opens; the number of answers.
template <class Dialog>
int PanelEdit(KLBatchFSSettings& panel, const char* link, const std::function<void(Dialog*)>& answer)
{
    // The answer must be waiting before the click, because the click returns after the dialog has
    // closed. The dialog type has to be written out by the caller: it can't be deduced from a
    // lambda.
    BatchDialogTest::ModalAnswer<Dialog> modal(answer);
    PanelLink(panel, link)->click();
    // Is 1 when the dialog appeared and was answered once, which the callers compare to make sure
    // that their checks inside the lambda ran at all.
    return modal.Answered();
}

// Answers the next pop-up menu: triggers the action with the text, or closes
// the menu when the text is empty.
class PanelMenuAnswer
{
public:
    // Create it before the click that opens the menu: the menu holds up the click, and this timer
    // is what answers it. The choice must equal an action's text exactly, since a menu without a
    // match is left open.
    explicit PanelMenuAnswer(const QString& choice)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, choice] {
            // The menu may not be up yet at the first ticks. The timer then goes on and looks
            // again 5 ms later.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            // Stopped before the menu is touched, so the same menu isn't answered a second time by
            // a later tick.
            m_timer.stop();
            // Texts and parent are copied while the menu is open, because the panel may have
            // destroyed it by the time the test compares them.
            for (QAction* action : menu->actions())
                shown << action->text();
            parent = menu->parentWidget();
            if (choice.isEmpty())
            {
                menu->close();
                return;
            }
            for (QAction* action : menu->actions())
                if (action->text() == choice)
                {
                    // Making the action current and pressing Return goes through the menu's own
                    // key handling, so the menu closes and reports the choice as it does for a
                    // user.
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
        });
        m_timer.start();
    }
    // Empty, with a null parent, as long as no menu was seen.
    QStringList shown;
    QWidget* parent = nullptr;

private:
    QTimer m_timer;
};

// One row of the table behind lines(): a way to prepare settings and the eight texts that the
// panel must then show.
struct PanelLinesCase
{
    const char* name;
    // Called on two separate settings objects by lines(), one before and one after a panel is
    // attached, so it must depend on nothing but its argument.
    std::function<void(KLBatchOutputSettings&)> setup;
    QStringList lines;
};

// The indexes used throughout: 0 size, 1 crop, 2 transformation, 3 format, 4 output folder, 5
// folder structure, 6 naming, 7 advanced.
const QStringList PanelDefaultLines = {"Original",   "No crop",        "No transformation",  "Original",
                                       "No folder",  "Use from input", "%custom%+%number%", "Not set"};

// The default lines with some replaced, by index.
QStringList PanelLinesWith(const QMap<int, QString>& replaced)
{
    // Works on a copy, so the shared defaults stay as they are. The keys must lie between 0 and 7;
    // {{0, "Maximum 800px on longer side"}} changes the size line and leaves the other seven.
    QStringList lines = PanelDefaultLines;
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it)
        lines[it.key()] = it.value();
    return lines;
}

// Builds the table anew on each call. lines_data() passes on a row's index and lines() looks it up
// again, so the order must not depend on anything that changes between the calls.
QList<PanelLinesCase> PanelLinesCases()
{
    using S = KLBatchOutputSettings;
    // Each helper returns a setup function that holds its values by copy, as it runs long after
    // the helper's own arguments are gone.
    const auto size = [](S::Restriction restriction, double value, S::Unit unit, S::Side side) {
        return [=](S& settings) {
            settings.SetRestriction(restriction);
            settings.SetSize(value);
            settings.SetUnit(unit);
            settings.SetSide(side);
        };
    };
    // Parts are joined with "+", and a part without text leaves no "+" behind: no text, original
    // name and number give "%original name%+%number%". A template number without a name, such as
    // 9, is dropped in the same way.
    const auto naming = [](S::NamingTemplate prefix, S::NamingTemplate middle, S::NamingTemplate suffix) {
        return [=](S& settings) {
            settings.SetNamingTemplate(S::Prefix, prefix);
            settings.SetNamingTemplate(S::Middle, middle);
            settings.SetNamingTemplate(S::Suffix, suffix);
        };
    };
    // The state decides first: with state false, angle 90 and a shadow still give "No
    // transformation".
    const auto transformation = [](bool state, int angle, bool shadow) {
        return [=](S& settings) {
            S::Transformation record;
            record.state = state;
            record.angle = angle;
            record.shadowEnabled = shadow;
            settings.SetTransformationSettings(record);
        };
    };
    // The alignment is a plain int so that the table can also pass a bare number. The two letters
    // in the line give the horizontal place first and then the vertical one: left and top become
    // "LT", centred becomes "CC".
    const auto crop = [](int width, int height, int alignment) {
        return [=](S& settings) {
            S::Crop record;
            record.enabled = true;
            record.width = width;
            record.height = height;
            record.alignment = Qt::Alignment(alignment);
            settings.SetCropSettings(record);
        };
    };
    // Sizes are written with up to six significant digits, so 12.3456789 becomes 12.3457 and 800
    // has no decimals. Restriction 7 has no word, which leaves the line starting with a space.
    // Bytes that are no profile give an empty advanced line, not "Not set".
    return {
        {"defaults", [](S&) {}, PanelDefaultLines},
        {"restored defaults",
         [](S& settings) {
             // Changes five of the eight lines (size, format, output folder, folder structure and
             // naming), so that RestoreDefault has something to undo in each of them.
             settings.SetRestriction(S::RestrictionMaximum);
             settings.SetFormat(QStringLiteral("JPEG"), "80");
             settings.SetPath(QStringLiteral("/out"));
             settings.SetFolderStructure(S::OneFolder);
             settings.SetNamingTemplate(S::Prefix, S::CurrentDate);
             settings.RestoreDefault();
         },
         PanelDefaultLines},
        {"original whatever the size", size(S::RestrictionOriginal, 29.7, S::UnitCentimetres, S::SideVertical),
         PanelDefaultLines},
        {"maximum 800 px", size(S::RestrictionMaximum, 800, S::UnitPixels, S::SideLonger),
         PanelLinesWith({{0, "Maximum 800px on longer side"}})},
        {"exactly 29.7 cm", size(S::RestrictionExactly, 29.7, S::UnitCentimetres, S::SideVertical),
         PanelLinesWith({{0, "Exactly 29.7cm on vertical"}})},
        {"minimum 2.5 in on any side", size(S::RestrictionMinimum, 2.5, S::UnitInches, S::SideAny),
         PanelLinesWith({{0, "Minimum 2.5in on any side"}})},
        {"six significant digits", size(S::RestrictionMaximum, 12.3456789, S::UnitMillimetres, S::SideShorter),
         PanelLinesWith({{0, "Maximum 12.3457mm on shorter side"}})},
        {"restriction 7", size(S::Restriction(7), 800, S::UnitPixels, S::SideHorizontal),
         PanelLinesWith({{0, " 800px on horizontal"}})},
        {"naming original name and number", naming(S::NoText, S::OriginalName, S::RunningNumber),
         PanelLinesWith({{6, "%original name%+%number%"}})},
        {"naming custom only", naming(S::NoText, S::CustomText, S::NoText), PanelLinesWith({{6, "%custom%"}})},
        {"naming date, time, number", naming(S::CurrentDate, S::CurrentTime, S::RunningNumber),
         PanelLinesWith({{6, "%date%+%time%+%number%"}})},
        {"naming empty", naming(S::NoText, S::NoText, S::NoText), PanelLinesWith({{6, ""}})},
        {"naming template 9", naming(S::NamingTemplate(9), S::OriginalName, S::NamingTemplate(9)),
         PanelLinesWith({{6, "%original name%"}})},
        {"transformation with shadow", transformation(true, 90, true), PanelLinesWith({{2, "Angle: 90º with shadow"}})},
        {"transformation without shadow", transformation(true, 0, false), PanelLinesWith({{2, "Angle: 0º"}})},
        {"transformation negative angle", transformation(true, -45, false), PanelLinesWith({{2, "Angle: -45º"}})},
        {"transformation off", transformation(false, 90, true), PanelDefaultLines},
        {"crop centred", crop(800, 600, Qt::AlignCenter), PanelLinesWith({{1, "800 x 600 CC"}})},
        {"crop left top", crop(1024, 768, Qt::AlignLeft | Qt::AlignTop), PanelLinesWith({{1, "1024 x 768 LT"}})},
        {"crop right bottom", crop(10, 20, Qt::AlignRight | Qt::AlignBottom), PanelLinesWith({{1, "10 x 20 RB"}})},
        {"crop alignment 0x20", crop(800, 600, 0x20), PanelLinesWith({{1, "800 x 600 CT"}})},
        {"crop disabled",
         [](S& settings) {
             // The record isn't enabled, so its width of 5 must not show up in the line.
             S::Crop record;
             record.width = 5;
             settings.SetCropSettings(record);
         },
         PanelDefaultLines},
        {"format with a description", [](S& settings) { settings.SetFormat(QStringLiteral("JPEG"), "80"); },
         PanelLinesWith({{3, "JPEG, quality 80"}})},
        {"format without a description", [](S& settings) { settings.SetFormat(QStringLiteral("PNG"), {}); },
         PanelLinesWith({{3, "PNG"}})},
        {"output folder", [](S& settings) { settings.SetPath(QStringLiteral("/pictures/out")); },
         PanelLinesWith({{4, "/pictures/out"}})},
        {"one folder", [](S& settings) { settings.SetFolderStructure(S::OneFolder); },
         PanelLinesWith({{5, "Put all files in one folder"}})},
        {"garbage profile", [](S& settings) { settings.SetICCProfile("not a profile at all"); },
         PanelLinesWith({{7, ""}})},
    };
}
} // namespace

class tst_BatchFSSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A native file chooser is no Qt widget tree, so editOutputFolder() could neither find nor
        // answer it.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // Set before any panel exists, because linksShowTheirWholeText() measures text and its
        // widths depend on the font.
        GuiTestFonts::UseDejaVuSans();
        studio = BatchDialogTest::SRGBProfileBytes("Studio RGB");
        working = BatchDialogTest::SRGBProfileBytes("Working RGB");
        // Empty bytes mean that no profile could be made. Skipping here skips every test of the
        // class, as the lines and the advanced editor need real profiles.
        if (studio.isEmpty() || working.isEmpty())
            QSKIP("Little CMS is not available.");
        QVERIFY(profiles.isValid());
        // Both files are written before the manager is started on the folder, so that it finds the
        // two profiles counted below.
        for (const auto& profile : {qMakePair(QStringLiteral("a.icc"), studio), qMakePair(QStringLiteral("b.icc"), working)})
        {
            QFile file(profiles.filePath(profile.first));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(profile.second);
        }
        VNCMSManager::InitInstance(profiles.path());
        QCOMPARE(VNCMSManager::GetInstance()->GetRGBProfileCount(), 2);
        // The position of a profile in the manager's list isn't assumed, so the working one is
        // found by its description. Only the start is compared, because the description carries a
        // terminating zero.
        for (int i = 0; i < 2; ++i)
            if (VNCMSManager::GetInstance()->GetRGBProfile(i).GetInfo().startsWith(QLatin1String("Working RGB")))
                VNCMSManager::GetInstance()->SetWorkingRGBIndex(i);
        // The plugin comes first, as the registration is given a bare pointer to it. It supplies
        // descriptions such as "quality 80" in the format line.
        plugin = std::make_unique<BatchDialogTest::QualityFormatPlugin>(QStringList{"jpeg", "png"});
        formats = std::make_unique<BatchDialogTest::RegisteredFormats>(plugin.get());
    }

    void cleanupTestCase()
    {
        // The reverse of the setup: the registration goes before the plugin it points to.
        formats.reset();
        plugin.reset();
        VNCMSManager::ReleaseInstance();
    }

    void noBatch()
    {
        KLBatchFSSettings panel;
        QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
        // Eight empty strings, one for each link.
        QCOMPARE(PanelTexts(panel), QStringList(QVector<QString>(8).toList()));
        // The fifth tooltip is "Empty" because the output folder has its own word for a missing
        // value.
        QCOMPARE(PanelTips(panel),
                 (QStringList{"Not set", "Not set", "Not set", "Not set", "Empty", "Not set", "Not set", "Not set"}));
        for (const char* name : PanelLinks)
            QVERIFY2(!PanelLink(panel, name)->isEnabled(), name);
        // Without settings both getters answer with default records, so a caller can ask at any
        // time.
        QCOMPARE(panel.GetCropSettings(), KLBatchOutputSettings::Crop());
        QVERIFY(panel.GetTransformationSettings() == KLBatchOutputSettings::Transformation());
    }

    void lines_data()
    {
        QTest::addColumn<int>("index");
        const QList<PanelLinesCase> cases = PanelLinesCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << i;
        // The profile row has no entry in the table, because its setup needs the studio bytes, a
        // member that the free function PanelLinesCases() can't reach. The index -1 marks it.
        QTest::newRow("profile") << -1;
    }

    void lines()
    {
        QFETCH(int, index);
        KLBatchOutputSettings settings(nullptr);
        QStringList expected;
        if (index >= 0)
        {
            // Copied out of the temporary list, which is gone at the end of this statement.
            const PanelLinesCase line = PanelLinesCases().at(index);
            line.setup(settings);
            expected = line.lines;
        }
        else
        {
            settings.SetICCProfile(studio);
            VNCMSProfile profile;
            profile.FromByteArray(studio);
            QVERIFY(profile.GetInfo().startsWith(QLatin1String("Studio RGB")));
            // The expected text comes from the profile's own description with the zero characters
            // taken out, as the panel does before showing it.
            expected = PanelLinesWith({{7, QString(profile.GetInfo()).remove(QChar(0))}});
        }
        // Attached to settings that hold the values, and following the same
        // values set while attached.
        KLBatchFSSettings attached;
        attached.SetOutputSettings(&settings);
        QCOMPARE(PanelTexts(attached), expected);
        // With settings attached the tooltip repeats the line even when that is empty: "naming
        // empty" expects an empty tooltip, not the "Not set" of a panel without a batch.
        QCOMPARE(PanelTips(attached), expected);
        for (const char* name : PanelLinks)
            QVERIFY2(PanelLink(attached, name)->isEnabled(), name);

        // The second panel is attached to default settings first, so its lines can become right
        // only through the change signals.
        KLBatchOutputSettings live(nullptr);
        KLBatchFSSettings following;
        following.SetOutputSettings(&live);
        if (index >= 0)
            PanelLinesCases().at(index).setup(live);
        else
            live.SetICCProfile(studio);
        QCOMPARE(PanelTexts(following), expected);
    }

    // Under each theme's style sheet every link of the default settings gets
    // at least the width it asks for, and the label inside its frame has room
    // for its whole text, descenders included, within the form's 20-pixel
    // rows.
    void linksShowTheirWholeText_data()
    {
        // The name is also the folder of the style sheet in the resources, so it must be spelled
        // as there.
        QTest::addColumn<QString>("theme");
        QTest::newRow("Dark") << QStringLiteral("Dark");
        QTest::newRow("Light") << QStringLiteral("Light");
    }

    void linksShowTheirWholeText()
    {
        QFETCH(QString, theme);
        QFile sheet(QStringLiteral(":/%1/pixel.qss").arg(theme));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        KLBatchOutputSettings settings(nullptr);
        KLBatchFSSettings panel;
        // Applied before the panel is shown, so that the layout already works with the theme's
        // padding and borders.
        panel.setStyleSheet(QString::fromLatin1(sheet.readAll()));
        panel.SetOutputSettings(&settings);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(PanelTexts(panel), PanelDefaultLines);
        for (const char* name : PanelLinks)
        {
            KLLinkLabel* link = PanelLink(panel, name);
            // Tried repeatedly, as the layout may still be settling after the window is exposed.
            QTRY_VERIFY2(link->width() >= link->sizeHint().width(),
                         qPrintable(QStringLiteral("%1: %2 < %3").arg(name).arg(link->width()).arg(link->sizeHint().width())));
            // Takes over the link's rectangle and state, from which the style then works out the
            // area inside the frame that is left for the text.
            QStyleOptionButton option;
            option.initFrom(link);
            const QRect label = link->style()->subElementRect(QStyle::SE_PushButtonContents, &option, link);
            const int text = link->fontMetrics().horizontalAdvance(link->GetText());
            QVERIFY2(label.width() >= text, qPrintable(QStringLiteral("%1: %2 < %3").arg(name).arg(label.width()).arg(text)));
            // Eliding gives back the text unchanged when it fits the width, so any shortening
            // shows up as a difference.
            QCOMPARE(link->fontMetrics().elidedText(link->GetText(), Qt::ElideRight, label.width()), link->GetText());
            const QRect bounds = link->fontMetrics().boundingRect(link->GetText());
            // Places the text's bounding box in the middle of the label. With a box 14 high in a
            // label 16 high, one pixel is left above and below; with a label 12 high the box would
            // stick out and the next check fails.
            const QRect drawn = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, bounds.size(), label);
            // Cut with the link's own contents, because the label area reported by the style could
            // reach beyond what the link can paint.
            QVERIFY2((label & link->contentsRect()).contains(drawn),
                     qPrintable(QStringLiteral("%1: text %2 px high, label %3 px").arg(name).arg(bounds.height()).arg(label.height())));
        }
    }

    // A folder structure the panel does not know leaves its line as it was.
    void unknownFolderStructure()
    {
        KLBatchOutputSettings settings(nullptr);
        settings.SetFolderStructure(KLBatchOutputSettings::OneFolder);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        // The number 5 matches no known structure. The signal still arrives, and the panel must
        // keep the earlier text instead of clearing it.
        settings.SetFolderStructure(KLBatchOutputSettings::FolderStructure(5));
        QCOMPARE(PanelLink(panel, "m_pFolderStructure")->GetText(), QStringLiteral("Put all files in one folder"));
        // A new panel has no earlier text to keep, so its line stays empty with the tooltip it
        // started with.
        KLBatchFSSettings fresh;
        fresh.SetOutputSettings(&settings);
        QCOMPARE(PanelLink(fresh, "m_pFolderStructure")->GetText(), QString());
        QCOMPARE(PanelLink(fresh, "m_pFolderStructure")->toolTip(), QStringLiteral("Not set"));
        // An unknown folder structure must not stop the lines after it from being filled.
        QCOMPARE(PanelLink(fresh, "m_pNaming")->GetText(), QStringLiteral("%custom%+%number%"));
    }

    void deletedSettings()
    {
        // On the heap, so that it can be deleted while the panel is still attached.
        auto* settings = new KLBatchOutputSettings(nullptr);
        settings->SetPath(QStringLiteral("/out"));
        KLBatchFSSettings panel;
        panel.SetOutputSettings(settings);
        QCOMPARE(PanelLink(panel, "m_pOutputFolder")->GetText(), QStringLiteral("/out"));
        // The panel learns of this through the destroyed signal and must end up as if no batch had
        // ever been set: empty lines, starting tooltips, links disabled.
        delete settings;
        QCOMPARE(PanelTexts(panel), QStringList(QVector<QString>(8).toList()));
        QCOMPARE(PanelLink(panel, "m_pOutputFolder")->toolTip(), QStringLiteral("Empty"));
        QCOMPARE(PanelLink(panel, "m_pNaming")->toolTip(), QStringLiteral("Not set"));
        for (const char* name : PanelLinks)
            QVERIFY2(!PanelLink(panel, name)->isEnabled(), name);
        // Editors without settings do nothing.
        panel.OnImageSize();
        panel.OnNaming();
        // Must answer from default values, as the record it would otherwise read has gone with the
        // settings.
        QCOMPARE(panel.GetCropSettings(), KLBatchOutputSettings::Crop());
    }

    void detached()
    {
        KLBatchOutputSettings settings(nullptr);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        // Created after the first attachment, so the single signal counted below belongs to the
        // detaching.
        QSignalSpy transformation(&panel, &KLBatchFSSettings::TransformationSettingsChanged);
        panel.SetOutputSettings(nullptr);
        QCOMPARE(transformation.count(), 1);
        QCOMPARE(PanelTexts(panel), QStringList(QVector<QString>(8).toList()));
        // The old settings live on. A connection left behind would bring this path into the panel.
        settings.SetPath(QStringLiteral("/not/shown"));
        QCOMPARE(PanelLink(panel, "m_pOutputFolder")->GetText(), QString());
    }

    void oneConnectionPerSignal()
    {
        CountedSettings first;
        CountedSettings second;
        KLBatchFSSettings panel;
        QSignalSpy transformation(&panel, &KLBatchFSSettings::TransformationSettingsChanged);
        panel.SetOutputSettings(&first);
        // Attaching the same settings again must not connect a second time, or each change would
        // be handled twice. The panel still announces its transformation for each call, hence 2.
        panel.SetOutputSettings(&first);
        QCOMPARE(transformation.count(), 2);
        for (const char* signal : PanelChangeSignals)
            QCOMPARE(first.Receivers(signal), 1);
        // The deletion of the settings is followed by one connection as well, and it must be
        // dropped with the others when the panel moves on.
        QCOMPARE(first.Receivers(SIGNAL(destroyed(QObject*))), 1);
        // An editor reconnects the signal it kept away.
        QCOMPARE(PanelEdit<KLOutputImageSizeDialog>(panel, "m_pImageSize",
                                                    [](KLOutputImageSizeDialog* size) { PanelPress(size, true); }),
                 1);
        // The editor takes one signal away while it stores the values. Counting 1 again shows that
        // it was put back, and put back once.
        for (const char* signal : PanelChangeSignals)
            QCOMPARE(first.Receivers(signal), 1);
        panel.SetOutputSettings(&second);
        for (const char* signal : PanelChangeSignals)
        {
            // After the switch nothing may be left on the first settings, or their changes would
            // overwrite the lines of the second.
            QCOMPARE(first.Receivers(signal), 0);
            QCOMPARE(second.Receivers(signal), 1);
        }
        QCOMPARE(first.Receivers(SIGNAL(destroyed(QObject*))), 0);
    }

    void editSize_data()
    {
        QTest::addColumn<int>("restriction");
        QTest::addColumn<QString>("line");
        // The number is the restriction picked in the dialog. With 0 the size, unit and side set
        // there are not stored; with 1 they all are.
        QTest::newRow("original stores restriction and resolution") << 0 << "Original";
        QTest::newRow("maximum stores every value") << 1 << "Maximum 12.5cm on vertical";
    }

    void editSize()
    {
        QFETCH(int, restriction);
        QFETCH(QString, line);
        using S = KLBatchOutputSettings;
        KLBatchOutputSettings settings(nullptr);
        // Starts at a restriction that neither row picks, so storing it is a real change in both.
        settings.SetRestriction(S::RestrictionExactly);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        const PanelSignals changes(&settings);
        QCOMPARE(PanelEdit<KLOutputImageSizeDialog>(panel, "m_pImageSize",
                                                    [restriction](KLOutputImageSizeDialog* size) {
                                                        QCOMPARE(size->GetRestriction(), S::RestrictionExactly);
                                                        // The dialog must open with what the settings hold,
                                                        // here the default resolution of 300.
                                                        QCOMPARE(size->GetResolution(), 300);
                                                        size->SetRestriction(S::Restriction(restriction));
                                                        size->SetUnit(S::UnitCentimetres);
                                                        size->SetSide(S::SideVertical);
                                                        size->SetSize(12.5);
                                                        size->SetResolution(150);
                                                        PanelPress(size, true);
                                                    }),
                 1);
        QCOMPARE(settings.GetRestriction(), S::Restriction(restriction));
        QCOMPARE(settings.GetResolution(), 150);
        // For restriction 0 the settings keep their defaults of 800 pixels on the longer side,
        // although the dialog held 12.5 cm on the vertical one. The resolution of 150 is stored in
        // both rows.
        QCOMPARE(settings.GetUnit(), restriction == 0 ? S::UnitPixels : S::UnitCentimetres);
        QCOMPARE(settings.GetSide(), restriction == 0 ? S::SideLonger : S::SideVertical);
        QCOMPARE(settings.GetSize(), restriction == 0 ? 800.0 : 12.5);
        QCOMPARE(PanelLink(panel, "m_pImageSize")->GetText(), line);
        QCOMPARE(PanelLink(panel, "m_pImageSize")->toolTip(), line);
        // How often the signal comes isn't fixed, so the count after the name isn't compared. The
        // size of 1 makes sure that no other kind of signal came.
        QVERIFY(changes.Emitted().join(' ').startsWith(QLatin1String("RestrictionChanged()")));
        QCOMPARE(changes.Emitted().size(), 1);
    }

    // Cancel stores nothing, whatever the dialog showed.
    void cancelStoresNothing_data()
    {
        QTest::addColumn<QString>("link");
        // The six links that open a KLDialog. The output folder opens a file chooser and the
        // folder structure a menu, and these have tests of their own.
        for (const char* link : {"m_pImageSize", "m_pImageCrop", "m_pTransformation", "m_pImageFormat", "m_pNaming",
                                 "m_pAdvanced"})
            QTest::newRow(link) << link;
    }

    void cancelStoresNothing()
    {
        QFETCH(QString, link);
        KLBatchOutputSettings settings(nullptr);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        const QStringList before = PanelTexts(panel);
        const PanelSignals changes(&settings);
        // Waits for the common base class, so that one answer fits all six editors.
        BatchDialogTest::ModalAnswer<KLDialog> answer([](KLDialog* dialog) {
            // Number fields, ticks and lists are all moved before Cancel, so that an editor
            // storing its values anyway would be noticed. In a list without entries the index
            // becomes -1, which is no selection.
            for (QSpinBox* spin : dialog->findChildren<QSpinBox*>())
                spin->setValue(spin->minimum());
            for (QCheckBox* tick : dialog->findChildren<QCheckBox*>())
                tick->setChecked(!tick->isChecked());
            for (QComboBox* list : dialog->findChildren<QComboBox*>())
                list->setCurrentIndex(list->count() - 1);
            PanelPress(dialog, false);
        });
        PanelLink(panel, qPrintable(link))->click();
        QCOMPARE(answer.Answered(), 1);
        QCOMPARE(changes.Emitted(), QStringList());
        QCOMPARE(PanelTexts(panel), before);
        // Checked directly, as the line for the profile shows a text and not whether bytes are
        // stored.
        QVERIFY(settings.GetICCProfile().isEmpty());
    }

    void editFormat()
    {
        KLBatchOutputSettings settings(nullptr);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        const PanelSignals changes(&settings);
        QCOMPARE(PanelEdit<KLOutputFormatEditDialog>(panel, "m_pImageFormat",
                                                     [](KLOutputFormatEditDialog* format) {
                                                         QCOMPARE(format->GetFormat(), QStringLiteral("Original"));
                                                         // The bytes "70" are the plugin's own compression
                                                         // settings. They come back unchanged from the
                                                         // settings and are shown as "quality 70".
                                                         format->SetFormat(QStringLiteral("JPEG"), "70");
                                                         PanelPress(format, true);
                                                     }),
                 1);
        QString format;
        QByteArray compression;
        settings.GetFormat(format, compression);
        QCOMPARE(format, QStringLiteral("JPEG"));
        QCOMPARE(compression, QByteArray("70"));
        QCOMPARE(PanelLink(panel, "m_pImageFormat")->GetText(), QStringLiteral("JPEG, quality 70"));
        // Format and compression are stored in one step, so one signal comes and not two.
        QCOMPARE(changes.Emitted(), QStringList{"FormatChanged() x1"});
        // The stored bytes open the next edit.
        QCOMPARE(PanelEdit<KLOutputFormatEditDialog>(panel, "m_pImageFormat",
                                                     [](KLOutputFormatEditDialog* shown) {
                                                         QCOMPARE(shown->GetFormat(), QStringLiteral("JPEG"));
                                                         QCOMPARE(shown->GetCompressionSettings(), QByteArray("70"));
                                                         PanelPress(shown, false);
                                                     }),
                 1);
    }

    void editNaming()
    {
        using S = KLBatchOutputSettings;
        KLBatchOutputSettings settings(nullptr);
        // The prefix begins as custom text with a start number of 9, so the test can tell which of
        // these values the edit replaces and which it leaves.
        settings.SetNamingTemplate(S::Prefix, S::CustomText);
        settings.SetCustomTemplate(S::Prefix, QStringLiteral("kept"));
        settings.SetStartNumber(S::Prefix, 9);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        QString prefixSeparator;
        QString suffixSeparator;
        QCOMPARE(PanelEdit<KLFileNamingDialog>(panel, "m_pNaming",
                                               [&](KLFileNamingDialog* naming) {
                                                   QCOMPARE(naming->GetType(S::Prefix), S::CustomText);
                                                   QCOMPARE(naming->GetCustomString(S::Prefix), QStringLiteral("kept"));
                                                   QCOMPARE(naming->GetType(S::Suffix), S::RunningNumber);
                                                   // The suffix wasn't set above, so these are the
                                                   // defaults: a running number of three digits.
                                                   QCOMPARE(naming->GetDigitsCount(S::Suffix), 3);
                                                   naming->SetType(S::Prefix, S::RunningNumber);
                                                   naming->SetStartNumber(S::Prefix, 4);
                                                   naming->SetDigitsCount(S::Prefix, 2);
                                                   naming->SetType(S::Middle, S::OriginalName);
                                                   // The middle part is the original name, so this text
                                                   // has no use there and must be dropped.
                                                   naming->SetCustomString(S::Middle, QStringLiteral("ignored"));
                                                   naming->SetType(S::Suffix, S::CustomText);
                                                   naming->SetCustomString(S::Suffix, QStringLiteral("end"));
                                                   // Read from the dialog instead of being written
                                                   // here, so the test compares what is stored with
                                                   // what was offered, whatever the separators are.
                                                   prefixSeparator = naming->GetPrefixSeparator();
                                                   suffixSeparator = naming->GetSuffixSeparator();
                                                   PanelPress(naming, true);
                                               }),
                 1);
        QCOMPARE(settings.GetNamingTemplate(S::Prefix), S::RunningNumber);
        QCOMPARE(settings.GetStartNumber(S::Prefix), 4);
        QCOMPARE(settings.GetDigitsCount(S::Prefix), 2);
        // The prefix is a number now, but its former text stays in the settings and is there again
        // if the part becomes custom later.
        QCOMPARE(settings.GetCustomTemplate(S::Prefix), QStringLiteral("kept"));
        QCOMPARE(settings.GetNamingTemplate(S::Middle), S::OriginalName);
        // Only a custom part stores its text.
        QCOMPARE(settings.GetCustomTemplate(S::Middle), QStringLiteral("Image"));
        QCOMPARE(settings.GetNamingTemplate(S::Suffix), S::CustomText);
        QCOMPARE(settings.GetCustomTemplate(S::Suffix), QStringLiteral("end"));
        // The suffix went from number to custom text, so its start number isn't touched and keeps
        // the default 1.
        QCOMPARE(settings.GetStartNumber(S::Suffix), 1);
        QCOMPARE(settings.GetPrefixSeparator(), prefixSeparator);
        QCOMPARE(settings.GetSuffixSeparator(), suffixSeparator);
        QCOMPARE(PanelLink(panel, "m_pNaming")->GetText(), QStringLiteral("%number%+%original name%+%custom%"));
    }

    void editAdvanced()
    {
        KLBatchOutputSettings settings(nullptr);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        VNCMSProfile studioProfile;
        studioProfile.FromByteArray(studio);
        QString opened;
        QCOMPARE(PanelEdit<KLBatchAdvancedOutputDialog>(panel, "m_pAdvanced",
                                                        [&](KLBatchAdvancedOutputDialog* advanced) {
                                                            // With no profile stored the list stands on the
                                                            // working profile chosen in initTestCase(), while
                                                            // GetProfile gives the default one.
                                                            opened = advanced->findChild<QComboBox*>()->currentText();
                                                            QCOMPARE(advanced->GetProfile(),
                                                                     KLBatchAdvancedOutputDialog::GetDefaultProfile());
                                                            auto* list = advanced->findChild<QComboBox*>();
                                                            // Searched by the start of the name, because the
                                                            // order of the entries isn't part of what is tested.
                                                            for (int i = 0; i < list->count(); ++i)
                                                                if (list->itemText(i).startsWith(QLatin1String("Studio")))
                                                                    list->setCurrentIndex(i);
                                                            PanelPress(advanced, true);
                                                        }),
                 1);
        QVERIFY2(opened.startsWith(QLatin1String("Working RGB")), qPrintable(opened));
        QVERIFY(!settings.GetICCProfile().isEmpty());
        // The stored bytes are read back into a profile and compared by description, not byte for
        // byte.
        VNCMSProfile stored;
        stored.FromByteArray(settings.GetICCProfile());
        QCOMPARE(stored.GetInfo(), studioProfile.GetInfo());
        // Shown without the terminating zero of the description.
        QVERIFY(studioProfile.GetInfo().endsWith(QChar(0)));
        QCOMPARE(PanelLink(panel, "m_pAdvanced")->GetText(), QString(studioProfile.GetInfo()).remove(QChar(0)));
    }

    void editOutputFolder()
    {
        KLBatchOutputSettings settings(nullptr);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        QTemporaryDir root;
        // Three different places: the folder the chooser starts in, the chosen one and the chosen
        // one's parent. Mixing up any two of them makes a comparison fail.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("remembered")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("parent/chosen")));
        // The remembered folder belongs to the application and not to the settings, so it is set
        // here instead of relying on what an earlier test left.
        VNApplication::SetBatchPathOutput(root.filePath(QStringLiteral("remembered")));
        const QString chosen = root.filePath(QStringLiteral("parent/chosen"));
        QString title;
        QString start;
        const auto answer = [&](QFileDialog* chooser) {
            // Title and start folder are noted before the selection below, which moves the chooser
            // to another folder.
            title = chooser->windowTitle();
            start = chooser->directory().absolutePath();
            chooser->selectFile(chosen);
            // QFileDialog makes accept protected while QDialog has it public. The call is virtual,
            // so the chooser's own version still runs.
            static_cast<QDialog*>(chooser)->accept();
        };
        const PanelSignals changes(&settings);
        QCOMPARE(PanelEdit<QFileDialog>(panel, "m_pOutputFolder", answer), 1);
        QCOMPARE(title, QStringLiteral("Select output folder"));
        QCOMPARE(start, root.filePath(QStringLiteral("remembered")));
        QCOMPARE(settings.GetPath(), chosen);
        QCOMPARE(PanelLink(panel, "m_pOutputFolder")->GetText(), chosen);
        QCOMPARE(PanelLink(panel, "m_pOutputFolder")->toolTip(), chosen);
        // What is remembered is the parent of the chosen folder, so the next chooser opens where
        // the chosen one can be seen among its neighbours.
        QCOMPARE(VNApplication::GetBatchPathOutput(), root.filePath(QStringLiteral("parent")));
        QCOMPARE(changes.Emitted(), QStringList{"PathChanged() x1"});

        // The next choice starts at the folder holding the stored one; a
        // cancelled chooser changes nothing.
        QCOMPARE(PanelEdit<QFileDialog>(panel, "m_pOutputFolder",
                                        [&](QFileDialog* chooser) {
                                            start = chooser->directory().absolutePath();
                                            chooser->reject();
                                        }),
                 1);
        QCOMPARE(start, root.filePath(QStringLiteral("parent")));
        QCOMPARE(settings.GetPath(), chosen);
        // The counter has been running since before the first choice, so x1 shows that the
        // cancelled chooser added nothing.
        QCOMPARE(changes.Emitted(), QStringList{"PathChanged() x1"});
    }

    void folderStructureMenu_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("line");
        // The stored number is 0 for the input's structure and 1 for one folder.
        QTest::newRow("one folder") << "Put all files in one folder" << 1 << "Put all files in one folder";
        QTest::newRow("from input") << "Use from input" << 0 << "Use from input";
        QTest::newRow("closed without a choice") << "" << 1 << "Put all files in one folder";
    }

    void folderStructureMenu()
    {
        QFETCH(QString, choice);
        QFETCH(int, stored);
        QFETCH(QString, line);
        KLBatchOutputSettings settings(nullptr);
        // Starting at one folder makes "from input" the one row that changes something; in the
        // other two the value stays at 1.
        settings.SetFolderStructure(KLBatchOutputSettings::OneFolder);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        // The menu pops up at a link, so the panel must be on screen first.
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const PanelSignals changes(&settings);
        // Set up before the click, which doesn't return until the menu has closed.
        PanelMenuAnswer answer(choice);
        PanelLink(panel, "m_pFolderStructure")->click();
        QCOMPARE(answer.shown, (QStringList{"Use from input", "Put all files in one folder"}));
        QCOMPARE(answer.parent, PanelLink(panel, "m_pFolderStructure"));
        QCOMPARE(int(settings.GetFolderStructure()), stored);
        QCOMPARE(PanelLink(panel, "m_pFolderStructure")->GetText(), line);
        QCOMPARE(PanelLink(panel, "m_pFolderStructure")->toolTip(), line);
        // Choosing the structure that is already set, or closing the menu, must leave the settings
        // silent.
        QCOMPARE(changes.Emitted(), stored == 0 ? QStringList{"FolderStructureChanged() x1"} : QStringList());
    }

    // While the crop dialog runs the panel answers with its values and
    // announces each change; afterwards it answers with the stored crop.
    void liveCrop_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void liveCrop()
    {
        QFETCH(bool, accept);
        KLBatchOutputSettings settings(nullptr);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        QSignalSpy cropChanged(&panel, &KLBatchFSSettings::CropSettingsChanged);
        QList<int> liveWidths;
        // Asks the panel from inside the signal, so the list shows what a listener gets at that
        // very moment, and not just the value at the end.
        QObject::connect(&panel, &KLBatchFSSettings::CropSettingsChanged,
                         [&] { liveWidths << panel.GetCropSettings().width; });
        QCOMPARE(PanelEdit<KLBatchOutputCropDialog>(panel, "m_pImageCrop",
                                                    [&](KLBatchOutputCropDialog* crop) {
                                                        // Opening the dialog may already have announced
                                                        // something, so the changes are counted from here.
                                                        const int before = cropChanged.count();
                                                        crop->findChild<QCheckBox*>(QStringLiteral("m_pUseCrop"))
                                                            ->setChecked(true);
                                                        crop->findChild<QSpinBox*>(QStringLiteral("m_pWidth"))->setValue(321);
                                                        // One announcement for the tick and one for the
                                                        // width.
                                                        QCOMPARE(cropChanged.count(), before + 2);
                                                        QCOMPARE(panel.GetCropSettings().width, 321);
                                                        QVERIFY(panel.GetCropSettings().enabled);
                                                        // The panel answers with 321 while the settings
                                                        // still hold 800; storing has to wait for OK.
                                                        QCOMPARE(settings.GetCropSettings().width, 800);
                                                        PanelPress(crop, accept);
                                                    }),
                 1);
        QVERIFY(liveWidths.contains(321));
        // The last announcement must come when the panel is back on the stored crop. Otherwise a
        // listener would keep showing 321 after Cancel.
        QCOMPARE(liveWidths.last(), accept ? 321 : 800);
        QCOMPARE(panel.GetCropSettings().width, accept ? 321 : 800);
        QCOMPARE(settings.GetCropSettings().width, accept ? 321 : 800);
        // The dialog changed the tick and the width, so 600 and the centred alignment are what it
        // opened with.
        QCOMPARE(PanelLink(panel, "m_pImageCrop")->GetText(), accept ? QStringLiteral("321 x 600 CC") : "No crop");
    }

    void liveTransformation_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void liveTransformation()
    {
        QFETCH(bool, accept);
        KLBatchOutputSettings settings(nullptr);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        QSignalSpy changed(&panel, &KLBatchFSSettings::TransformationSettingsChanged);
        QList<int> liveAngles;
        QObject::connect(&panel, &KLBatchFSSettings::TransformationSettingsChanged,
                         [&] { liveAngles << panel.GetTransformationSettings().angle; });
        const PanelSignals changes(&settings);
        QCOMPARE(PanelEdit<KLOutputTransformationDialog>(panel, "m_pTransformation",
                                                         [&](KLOutputTransformationDialog* transformation) {
                                                             const int before = changed.count();
                                                             transformation->findChild<QCheckBox*>(QStringLiteral("m_pUseTransformation"))->setChecked(true);
                                                             transformation
                                                                 ->findChild<QSpinBox*>(QStringLiteral("m_pAlignmentAngle"))
                                                                 ->setValue(30);
                                                             // At least one announcement for the tick and one for
                                                             // the angle; more are allowed here, unlike in
                                                             // liveCrop().
                                                             QVERIFY(changed.count() >= before + 2);
                                                             QCOMPARE(panel.GetTransformationSettings().angle, 30);
                                                             QVERIFY(panel.GetTransformationSettings().state);
                                                             // The settings still hold the starting angle while
                                                             // the panel already answers with 30.
                                                             QCOMPARE(settings.GetTransformationSettings().angle, 0);
                                                             PanelPress(transformation, accept);
                                                         }),
                 1);
        QVERIFY(liveAngles.contains(30));
        // As with the crop, the final announcement has to carry the stored value: 30 after OK, and
        // 0 again after Cancel.
        QCOMPARE(liveAngles.last(), accept ? 30 : 0);
        QCOMPARE(panel.GetTransformationSettings().angle, accept ? 30 : 0);
        QCOMPARE(settings.GetTransformationSettings().state, accept);
        // The live announcements come from the panel. The settings speak once, when OK stores the
        // whole record.
        QCOMPARE(changes.Emitted(), accept ? QStringList{"TransformationChanged() x1"} : QStringList());
        QCOMPARE(PanelLink(panel, "m_pTransformation")->GetText(),
                 accept ? QStringLiteral("Angle: 30º with shadow") : "No transformation");
    }

    // Settings deleted while an editor runs: the answer is dropped and the
    // panel shows no batch.
    void settingsDeletedDuringEdit_data()
    {
        QTest::addColumn<QString>("link");
        // The same six editors as in cancelStoresNothing().
        for (const char* link : {"m_pImageSize", "m_pImageCrop", "m_pTransformation", "m_pImageFormat", "m_pNaming",
                                 "m_pAdvanced"})
            QTest::newRow(link) << link;
    }

    void settingsDeletedDuringEdit()
    {
        QFETCH(QString, link);
        auto* settings = new KLBatchOutputSettings(nullptr);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(settings);
        // The pointer is captured by reference so that it can be cleared here. The check after the
        // click then shows that the deletion really ran.
        BatchDialogTest::ModalAnswer<KLDialog> answer([&settings](KLDialog* dialog) {
            // Happens while the panel is still inside its own click handler. When that goes on
            // after OK it must notice that the settings are gone and store nothing.
            delete settings;
            settings = nullptr;
            PanelPress(dialog, true);
        });
        PanelLink(panel, qPrintable(link))->click();
        QCOMPARE(answer.Answered(), 1);
        QVERIFY(!settings);
        QCOMPARE(PanelTexts(panel), QStringList(QVector<QString>(8).toList()));
        QCOMPARE(panel.GetCropSettings(), KLBatchOutputSettings::Crop());
        QVERIFY(panel.GetTransformationSettings() == KLBatchOutputSettings::Transformation());
    }

private:
    // Outlives the profile manager, which is released in cleanupTestCase(), so the folder is there
    // as long as the manager uses it.
    QTemporaryDir profiles;
    // Profile bytes shared by the tests: studio is the one that gets stored, working the one set
    // as the working profile.
    QByteArray studio;
    QByteArray working;
    // Declared before the registration, so that even without cleanupTestCase() the registration is
    // destroyed first and its pointer stays valid.
    std::unique_ptr<BatchDialogTest::QualityFormatPlugin> plugin;
    std::unique_ptr<BatchDialogTest::RegisteredFormats> formats;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_BatchFSSettings, BatchDialogTest::UseEditorApplication)
#include "tst_batchfssettings.moc"
