// The editor's window with the built edit tools and image file plug-ins, on
// a real X server: a PNG opened by File > Open files, a raster change pushed
// on the view's history, Save As "out" in the native format, closed and
// reopened equal; Save in place after another change, held back as the
// history's delayed command; a JPEG and a TIFF open.
#include "../../../Varnex/tests/MainWindowFixture.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLDocumentLockers.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KLPopupInfo.h"
#include "KeloCommand.h"
#include "KeloUndoStack.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNImageFileManager.h"

#include <Magick++.h>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>

namespace EndToEndTest
{
using Image = KLDocumentInterface::Image;

// Fills a rectangle of layer 1 with a colour; undo puts the old pixels back.
class FillCommand : public KeloCommand
{
public:
    // Keeps the document as a plain pointer and does not own it, so the document must outlive the
    // command.
    FillCommand(KLDocumentInterface* document, const QRect& rect, quint32 colour)
        : m_document(document)
        , m_rect(rect)
        , m_colour(colour)
    {
    }

protected:
    // Saves the old pixels row by row just before overwriting them, so UndoExecute has data only
    // after this has run.
    void RedoExecute(KeloCommandData*) override
    {
        KLDocumentLayerLockerForWrite locker(m_document, 1);
        Image* layer = m_document->GetLayerImage(1);
        // One row of the colour serves for all lines. The vector counts pixels, while GetRow and
        // SetRow get a length in bytes, hence the width times 4.
        std::vector<quint32> row(size_t(m_rect.width()), m_colour);
        // A redo after an undo records the rows afresh; without the clear, m_old would grow by the
        // rectangle's height each time.
        m_old.clear();
        // QRect::bottom() is the last row inside the rectangle, so the loop includes it: QRect(4,
        // 4, 10, 8) covers rows 4 to 11.
        for (int y = m_rect.top(); y <= m_rect.bottom(); ++y)
        {
            std::vector<quint32> old(size_t(m_rect.width()));
            layer->GetRow(unsigned(y), unsigned(m_rect.left()), old.data(), unsigned(m_rect.width() * 4));
            m_old.push_back(old);
            layer->SetRow(unsigned(y), unsigned(m_rect.left()), row.data(), unsigned(m_rect.width() * 4));
        }
    }
    void UndoExecute(KeloCommandData*) override
    {
        KLDocumentLayerLockerForWrite locker(m_document, 1);
        Image* layer = m_document->GetLayerImage(1);
        // Row y lies in m_old at its distance from the top: for a rectangle starting at 4, row 4
        // is entry 0 and row 11 is entry 7.
        for (int y = m_rect.top(); y <= m_rect.bottom(); ++y)
            layer->SetRow(unsigned(y), unsigned(m_rect.left()), m_old[size_t(y - m_rect.top())].data(),
                          unsigned(m_rect.width() * 4));
    }

private:
    KLDocumentInterface* m_document;
    QRect m_rect;
    quint32 m_colour;
    std::vector<std::vector<quint32>> m_old;
};

// Answers the next file dialog with the name (and the filter entry, when given).
class FileDialogAnswer
{
public:
    // Must be made before the action is triggered: trigger() does not return while the modal
    // dialog runs, so the timer has to be ticking already to answer from within the dialog's event
    // loop.
    FileDialogAnswer(const QString& name, const QString& filter = QString())
        : m_name(name)
        , m_filter(filter)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            // Until a file dialog is the active modal widget, the tick does nothing and the timer
            // tries again 20 ms later.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the dialog closes, so one object answers at most one dialog and shown
            // stays 0 or 1.
            m_timer.stop();
            ++shown;
            if (!m_filter.isEmpty())
                dialog->selectNameFilter(m_filter);
            dialog->selectFile(m_name);
            // QFileDialog makes done() protected, but it is public and virtual in QDialog, so the
            // cast still reaches the file dialog's own version.
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        m_timer.start();
    }
    int shown = 0;

private:
    QString m_name;
    QString m_filter;
    QTimer m_timer;
};

// The pixels of a layer of a document, as a QImage.
QImage EndLayer(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const Image* layer = document->GetLayerImage(index);
    // This format holds four bytes per pixel as 0xAARRGGBB, the layout of the colours used here,
    // so rows are copied straight into the scan lines and compare with those numbers.
    QImage picture(int(layer->GetWidth()), int(layer->GetHeight()), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        layer->GetRow(unsigned(y), 0, picture.scanLine(y), unsigned(picture.width() * 4));
    return picture;
}

// Gives pixels that differ by place, so shifted or swapped rows would show. Up to 64 x 48 the
// channels stay in range: 63 * 4 = 252 and 47 * 5 = 235.
QImage EndPicture(const QSize& size)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    return picture;
}

// The File menu's entry of that text.
QAction* EndFileEntry(MainWindowFixture::Window& window, const QString& text)
{
    for (QAction* menu : window.Bar()->actions())
    {
        if (!menu->menu() || menu->menu()->title().remove(QLatin1Char('&')) != QLatin1String("File"))
            continue;
        for (QAction* action : menu->menu()->actions())
        {
            // Unlike the menu's title, the entry's text is compared with its "&" left in, so
            // callers must pass "&Save" where the entry has a mnemonic.
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// The window's view of the document.
VNDocumentView* EndView(MainWindowFixture::Window& window, KLDocumentInterface* document)
{
    for (VNDocumentView* view : window.Top()->findChildren<VNDocumentView*>())
    {
        // A view may have no model yet, so that is tested before its document is compared.
        if (view->GetModel() && view->GetModel()->GetDocument() == document)
            return view;
    }
    return nullptr;
}

QString EndPlugin(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("plugins/") + QLatin1String(name));
}
} // namespace EndToEndTest

using namespace EndToEndTest;

class tst_EndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void openChangeSaveReopen()
    {
        // Declared before the window, so the folder and its files are removed after the window is
        // gone.
        QTemporaryDir folder;
        VNApplication::SetColorManagementMissingPolicy(VNApplication::ColorManagementMissingPolicy(1));
        MainWindowFixture::Window window;
        VNApplication::LoadPlugins(QStringList{EndPlugin("imagefiles.so"), EndPlugin("edittools.so")});
        QVERIFY(VNApplication::GetErrorPlugins().empty());
        const QString png = folder.filePath(QStringLiteral("picture.png"));
        QVERIFY(EndPicture(QSize(64, 48)).save(png, "PNG"));

        QAction* open = EndFileEntry(window, QStringLiteral("Open files"));
        QVERIFY(open);
        {
            FileDialogAnswer answer(png);
            open->trigger();
            QCOMPARE(answer.shown, 1);
        }
        // Waits in the event loop, as the document need not be there when the trigger returns.
        QTRY_COMPARE(KLMdiArea::Documents().size(), 1);
        KLDocumentInterface* document = KLMdiArea::Documents().first();
        QCOMPARE(document->GetDocumentName(), QStringLiteral("picture.png"));
        VNDocumentView* view = EndView(window, document);
        QVERIFY(view && view->GetHistory());
        view->GetHistory()->push(new FillCommand(document, QRect(4, 4, 10, 8), 0xFF20C040u));
        // FillCommand leaves the document state alone, so it is raised by hand; the check for 0
        // after saving then shows that the save reset it.
        document->SetDocumentState(document->GetDocumentState() + 1);
        // A copy of the pixels, still valid as the expected picture once this document is closed.
        const QImage changed = EndLayer(document, 1);
        QCOMPARE(changed.pixel(5, 5), 0xFF20C040u);

        // Save As "out" with the native filter.
        {
            FileDialogAnswer answer(folder.filePath(QStringLiteral("out")), QStringLiteral("Varnex files (*.varnx)"));
            QAction* saveAs = EndFileEntry(window, QStringLiteral("Save As"));
            QVERIFY(saveAs && saveAs->isEnabled());
            saveAs->trigger();
            QCOMPARE(answer.shown, 1);
        }
        const QString varnx = folder.filePath(QStringLiteral("out.varnx"));
        QVERIFY(QFileInfo::exists(varnx));
        QCOMPARE(document->GetDocumentState(), 0);
        QCOMPARE(document->GetDocumentName(), QStringLiteral("out.varnx"));
        bool popup = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            popup = popup || qobject_cast<KLPopupInfo*>(widget);
        QVERIFY(popup);

        // Closed and reopened: the same size, layers and pixels.
        const int layers = document->GetLayersCount();
        // One document is open here, so the first sub-window found is its own. The document and
        // view pointers are not used past this point.
        window.Main()->findChild<KLMdiSubWindow*>()->close();
        QTRY_COMPARE(KLMdiArea::Documents().size(), 0);
        VNImageFileManager::GetInstance()->Open(QStringList{varnx});
        QTRY_COMPARE(KLMdiArea::Documents().size(), 1);
        KLDocumentInterface* reopened = KLMdiArea::Documents().first();
        QCOMPARE(reopened->GetSize(), QSize(64, 48));
        QCOMPARE(reopened->GetLayersCount(), layers);
        QCOMPARE(EndLayer(reopened, 1), changed);

        // Save in place after another change, without a dialog; the change is
        // still the history's delayed command, which the save lands first.
        VNDocumentView* second = EndView(window, reopened);
        second->GetHistory()->pushDelayed(new FillCommand(reopened, QRect(30, 20, 6, 6), 0xFF102030u));
        reopened->SetDocumentState(reopened->GetDocumentState() + 1);
        // The two images share pixels until the first setPixel, which detaches this one and leaves
        // the earlier picture unchanged.
        QImage changedAgain = changed;
        for (int y = 20; y < 26; ++y)
            for (int x = 30; x < 36; ++x)
                changedAgain.setPixel(x, y, 0xFF102030u);
        // Shows that the delayed fill has not reached the layer yet; otherwise the comparison
        // after reopening would not prove that saving applied it.
        QVERIFY(EndLayer(reopened, 1) != changedAgain);
        {
            // Watches for an unwanted dialog, which it would count and close instead of letting
            // the test hang. With parentheses in place of the braces this would declare a
            // function.
            FileDialogAnswer none{QString()};
            QAction* save = EndFileEntry(window, QStringLiteral("&Save"));
            QVERIFY(save && save->isEnabled());
            save->trigger();
            QCOMPARE(none.shown, 0);
        }
        QCOMPARE(reopened->GetDocumentState(), 0);
        window.Main()->findChild<KLMdiSubWindow*>()->close();
        QTRY_COMPARE(KLMdiArea::Documents().size(), 0);
        VNImageFileManager::GetInstance()->Open(QStringList{varnx});
        QTRY_COMPARE(KLMdiArea::Documents().size(), 1);
        QCOMPARE(EndLayer(KLMdiArea::Documents().first(), 1), changedAgain);

        // A JPEG and a TIFF open as well.
        const QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
        const QString tiff = folder.filePath(QStringLiteral("scan.tif"));
        QVERIFY(EndPicture(QSize(30, 20)).save(jpeg, "JPG"));
        {
            // Qt has no TIFF writer here: the TIFF comes from Magick++.
            const QImage picture = EndPicture(QSize(20, 30));
            // On a little-endian machine a 0xAARRGGBB pixel lies in memory as B, G, R, A, and rows
            // of four-byte pixels have no padding, so the image's bytes can be passed as they are.
            Magick::Image magick(size_t(picture.width()), size_t(picture.height()), "BGRA", Magick::CharPixel,
                                 picture.constBits());
            magick.write(QFile::encodeName(tiff).toStdString());
        }
        QVERIFY(QFileInfo::exists(tiff));
        VNImageFileManager::GetInstance()->Open(QStringList{jpeg, tiff});
        // The reopened native file is still open, so the two pictures make three documents.
        QTRY_COMPARE(KLMdiArea::Documents().size(), 3);
        QStringList names;
        for (KLDocumentInterface* each : KLMdiArea::Documents())
            names << each->GetDocumentName();
        // Sorted so that the check does not depend on the order in which the documents are listed.
        names.sort();
        QCOMPARE(names, (QStringList{"out.varnx", "photo.jpg", "scan.tif"}));
        // The save's popup is a top-level widget, so it is looked for here and deleted before the
        // plug-ins are unloaded. The list is a copy, so deleting during the loop does not disturb
        // it.
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            if (qobject_cast<KLPopupInfo*>(widget))
                delete widget;
        }
        VNApplication::UnloadPlugins();
    }
};

VARNEX_TEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
