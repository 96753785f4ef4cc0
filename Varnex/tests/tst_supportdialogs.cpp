/*
 * Checks the diagnostic and report dialogs by clicking their buttons as a user would. A sample
 * error map goes in through SetErrors, and what comes out is read from the problem list, the
 * clipboard, a recorded mailto link or a message box. Copying and mailing are held to the same
 * expected text, with CRLF line ends. The link handler is process-wide, so it is removed after
 * each test.
 */
#include "DialogBoxAnswerer.h"
#include "KLDistributor.h"
#include "KLSystemDiagnosticDlg.h"
#include "KLSystemReport.h"
#include "KLSystemReportDlg.h"

#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace
{
// Takes the links the desktop is asked to open.
class SupportLinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> links;

public slots:
    // Has to be a slot, because setUrlHandler finds it at run time by the name "Record".
    void Record(const QUrl& url) { links << url; }
};

using SupportErrors = QMap<QString, QPair<QString, QString>>;

// Maps a component to its problem and detail. Two keys differ only in case and must stay separate,
// one detail is empty, and "a&b#c%41" holds characters that would break a mail link if left
// unescaped: & ends a query item, # starts a fragment and %41 decodes to A.
SupportErrors SupportSampleErrors()
{
    SupportErrors errors;
    errors.insert(QStringLiteral("b plug-in"), {QStringLiteral("Loading error"), QStringLiteral("Missing file")});
    errors.insert(QStringLiteral("B plug-in"), {QStringLiteral("Loading error"), QStringLiteral("a&b#c%41")});
    errors.insert(QStringLiteral("ColorManagement"), {QStringLiteral("Color management system is missing"), QString()});
    return errors;
}

// Written out by hand in the map's key order, which is case-sensitive: B (66), C (67), b (98). The
// empty detail still leaves its comma and space at the line's end.
QString SupportExpectedDiagnostic()
{
    const QString s = QStringLiteral("\r\n");
    return QStringLiteral("Some components have not been loaded.") + s + s +
           QStringLiteral("B plug-in, Loading error, a&b#c%41") + s +
           QStringLiteral("ColorManagement, Color management system is missing, ") + s +
           QStringLiteral("b plug-in, Loading error, Missing file") + s + BuildSystemReport(s);
}

// The name must be the object name of a push button inside the dialog.
void SupportClick(QWidget& dialog, const char* name)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
}
} // namespace

class tst_supportdialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LoadDistributorStrings(); }
    // Runs after every data row, even a failed one; sendWithoutMailClient relies on finding no
    // mailto handler.
    void cleanup() { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }

    void rows()
    {
        KLSystemDiagnosticDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("System diagnostic"));
        dialog.SetErrors(SupportSampleErrors());
        QTreeWidget* list = dialog.GetProblemList();
        QCOMPARE(list->topLevelItemCount(), 3);
        QStringList names;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(0);
        QCOMPARE(names, QStringList({"B plug-in", "ColorManagement", "b plug-in"}));
        // Role 256 is Qt::UserRole, where the row keeps its detail text.
        QCOMPARE(list->topLevelItem(0)->data(0, 256).toString(), QStringLiteral("a&b#c%41"));
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("Loading error"));
        // A second call replaces the rows instead of adding to them.
        dialog.SetErrors(SupportErrors());
        QCOMPARE(list->topLevelItemCount(), 0);
    }

    void diagnosticCopy()
    {
        KLSystemDiagnosticDlg dialog;
        dialog.SetErrors(SupportSampleErrors());
        SupportClick(dialog, "m_pCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), SupportExpectedDiagnostic());
    }

    void reportCopy()
    {
        KLSystemReportDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("System report"));
        SupportClick(dialog, "m_pCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), BuildSystemReport(QStringLiteral("\r\n")));
    }

    void send_data()
    {
        QTest::addColumn<bool>("diagnostic");
        QTest::newRow("diagnostic") << true;
        QTest::newRow("report") << false;
    }

    // One mail whose decoded body is the copied text, the dialog left open.
    void send()
    {
        QFETCH(bool, diagnostic);
        SupportLinkRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "Record");
        KLSystemDiagnosticDlg diagnosticDialog;
        diagnosticDialog.SetErrors(SupportSampleErrors());
        KLSystemReportDlg reportDialog;
        KLDialog& dialog = diagnostic ? static_cast<KLDialog&>(diagnosticDialog) : reportDialog;
        bool openAfter = false;
        // Exec blocks, so the clicks are queued to run inside its event loop. Visibility is noted
        // before m_pClose, since afterwards the dialog is closed either way.
        QTimer::singleShot(0, &dialog, [&]() {
            SupportClick(dialog, "m_pSend");
            openAfter = dialog.isVisible();
            SupportClick(dialog, "m_pClose");
        });
        QCOMPARE(dialog.Exec(), 0);
        QVERIFY(openAfter);
        QCOMPARE(recorder.links.size(), 1);
        const QUrl mail = recorder.links.first();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), GetDistributorValue(2).toString());
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 diagnostic ? QStringLiteral("Varnex diagnostics report") : QStringLiteral("Varnex system report"));
        const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        QCOMPARE(body, diagnostic ? SupportExpectedDiagnostic() : BuildSystemReport(QStringLiteral("\r\n")));
        // The decoded body can't show how line breaks were written, so the encoded link is checked
        // too.
        QVERIFY(mail.toString(QUrl::FullyEncoded).contains(QStringLiteral("%0D%0A")));
    }

    void sendWithoutMailClient()
    {
        DialogBoxAnswerer answerer;
        KLSystemReportDlg dialog;
        bool openAfter = false;
        QTimer::singleShot(0, &dialog, [&]() {
            SupportClick(dialog, "m_pSend");
            openAfter = dialog.isVisible();
            SupportClick(dialog, "m_pClose");
        });
        QCOMPARE(dialog.Exec(), 0);
        QVERIFY(openAfter);
        QCOMPARE(answerer.Messages(),
                 QStringList{QStringLiteral("Varnex|No mail client configured. Use \"Copy to clipboard\" button.")});
    }
};

VARNEX_TEST_MAIN(tst_supportdialogs)
#include "tst_supportdialogs.moc"
