// The brush list of a brush tool with the brush presets plug-in: brushes
// added, deleted after the question and saved into the preset file, and
// pixmap brushes imported from image files read through the real image file
// manager, from the document and from the clipboard, with the messages of
// bad input and the wait cursor given back.

#include "BrushToolTestSupport.h"
#include "IBrushFactory.h"
#include "SaveTestSupport.h"
#include "VNImageFileManager.h"
#include "private/VNBrushImport.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

namespace
{
// A user data folder of its own, the image file manager with the real image
// file plug-in, and the tool bound to view A with its three first-start
// brushes (one of every kind).
struct BrushListFixture
{
    BrushListFixture() { QGuiApplication::clipboard()->clear(); }

    KLBrushSettings* Settings() const { return base.tool->GetToolbar()->GetBrushes(); }
    int Count() const { return base.tool->GetBrushList().size(); }
    QString PresetFile() const
    {
        return VNApplication::GetUserDataFolder() + QStringLiteral("/latchtool_brushes.pre");
    }
    // A picture written by Qt into the temporary folder.
    QString WritePicture(const QString& name, const QSize& size) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(20, 20, 20));
        const QString path = folder.filePath(name);
        image.save(path);
        return path;
    }

    SaveTest::FreshUserValues values;
    SaveTest::ManagerInstance files;
    SaveTest::RealImageFiles imageFiles;
    BrushToolFixture base;
    QTemporaryDir folder;
};
} // namespace

class tst_brushlist : public QObject
{
    Q_OBJECT

private slots:
    // A new brush from the settings is stored as a preset and joins the
    // list as its own copy, current; the file is not written.
    void add()
    {
        BrushListFixture f;
        QCOMPARE(f.Count(), 3);
        IBrushFactory* factory = VNApplication::GetBrushFactory();
        IBrush* made = factory->CreateBrush(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        made->SetSize(42);
        emit f.Settings()->NewBrush(made);
        QCOMPARE(f.Count(), 4);
        QCOMPARE(f.base.tool->GetPresetIds().size(), 4);
        IBrush* added = f.base.tool->GetBrushList().last();
        QVERIFY(added != made);
        QCOMPARE(added->GetSize(), 42);
        QCOMPARE(f.Settings()->GetCurrentBrush(), added);
        factory->ReleaseBrush(made);
        QVERIFY(!QFileInfo::exists(f.PresetFile()));
    }

    void remove_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("before"); // brushes deleted first, with Yes
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("nowCurrent"); // index in the list before the deletion; -1 none
        QTest::newRow("first, Yes") << 0 << 0 << true << 2 << 1;
        QTest::newRow("middle, Yes") << 1 << 0 << true << 2 << 0;
        QTest::newRow("first, No") << 0 << 0 << false << 3 << 0;
        QTest::newRow("the only one, Yes") << 0 << 2 << true << 0 << -1;
    }

    // The question comes first; Yes takes the current brush out of the list
    // and the presets and makes the one before it (or the new first)
    // current; the file is not written.
    void remove()
    {
        QFETCH(int, current);
        QFETCH(int, before);
        QFETCH(bool, yes);
        QFETCH(int, left);
        QFETCH(int, nowCurrent);
        BrushListFixture f;
        QList<KLMessageBox::StandardButton> answers;
        for (int k = 0; k < before; ++k)
            answers << KLMessageBox::Yes;
        answers << (yes ? KLMessageBox::Yes : KLMessageBox::No);
        SaveTest::ButtonAnswerer answerer(answers);
        for (int k = 0; k < before; ++k)
        {
            f.Settings()->SetCurrentBrush(f.base.tool->GetBrushList().last());
            emit f.Settings()->DeletePreset();
        }
        const QList<IBrush*> list = f.base.tool->GetBrushList();
        f.Settings()->SetCurrentBrush(list.at(current));
        emit f.Settings()->DeletePreset();
        QCOMPARE(answerer.boxes.size(), before + 1);
        QCOMPARE(answerer.boxes.last(),
                 QStringLiteral("Varnex|Current brush will be removed. Would you like to proceed?"));
        QCOMPARE(answerer.parents.last(), static_cast<QWidget*>(f.Settings()));
        QCOMPARE(f.Count(), left);
        QCOMPARE(f.base.tool->GetPresetIds().size(), left);
        QCOMPARE(f.Settings()->GetCurrentBrush(), nowCurrent < 0 ? nullptr : list.at(nowCurrent));
        QVERIFY(!QFileInfo::exists(f.PresetFile()));
    }

    // Saving writes the list into the user's preset file, which a new tool
    // of the same file reads back.
    void save()
    {
        BrushListFixture f;
        IBrushFactory* factory = VNApplication::GetBrushFactory();
        IBrush* made = factory->CreateBrush(QStringLiteral("{00000000-0000-0000-0000-000000000003}"));
        made->SetSize(77);
        emit f.Settings()->NewBrush(made);
        factory->ReleaseBrush(made);
        emit f.Settings()->SavePreset();
        QVERIFY(QFileInfo::exists(f.PresetFile()));
        LatchBrushTool again;
        again.Initialize();
        QCOMPARE(again.GetBrushList().size(), 4);
        QCOMPARE(again.GetBrushList().last()->GetSize(), 77);
    }

    void importFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("picture"); // what the import reads
        QTest::addColumn<int>("boxes");
        QTest::newRow("small") << "small" << QSize(40, 30) << 0;
        QTest::newRow("3000 x 1500 scaled") << "large" << QSize(2500, 1250) << 0;
        QTest::newRow("missing") << "missing" << QSize(0, 0) << 0;
        QTest::newRow("cut") << "cut" << QSize(0, 0) << 1;
        QTest::newRow("flipped signature") << "flipped" << QSize(0, 0) << 1;
    }

    // A picture is read through the image file manager and fitted into
    // 2500 x 2500; a file that cannot be read adds nothing, with at most the
    // reader's message; the wait cursor is given back.
    void importFile()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, picture);
        QFETCH(int, boxes);
        BrushListFixture f;
        QVERIFY(VNImageFileManager::GetInstance());
        QString path = f.WritePicture(QStringLiteral("picture.png"), kind == QLatin1String("large") ? QSize(3000, 1500)
                                                                                                   : QSize(40, 30));
        if (kind == QLatin1String("missing"))
            path = f.folder.filePath(QStringLiteral("none.png"));
        else if (kind != QLatin1String("small") && kind != QLatin1String("large"))
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            if (kind == QLatin1String("cut"))
                bytes.truncate(bytes.size() / 2);
            else
                bytes[1] = char(bytes.at(1) ^ 0x40);
            file.resize(0);
            file.write(bytes);
        }
        SaveTest::ButtonAnswerer answerer;
        QCOMPARE(VNBrushImport::ReadPicture(path).size(), picture);
        QCOMPARE(answerer.boxes.size(), boxes);
        emit f.Settings()->ImportFromFile(path);
        QCOMPARE(answerer.boxes.size(), 2 * boxes);
        QCOMPARE(f.Count(), picture.isEmpty() ? 3 : 4);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void readErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("box");
        QTest::newRow("2") << 2 << "Warning|File \"p.png\" cannot be opened. File is not found.";
        QTest::newRow("4") << 4 << "Warning|File \"p.png\" cannot be opened. File is not accessible.";
        QTest::newRow("8") << 8 << "Warning|Cannot open the image. Maximum dimentions exceeded.";
        QTest::newRow("16") << 16 << "Warning|File \"p.png\" cannot be opened. Image is broken.";
        QTest::newRow("32") << 32 << "Warning|File \"p.png\" cannot be opened. Image data is not supported.";
        QTest::newRow("64") << 64 << "Warning|File \"p.png\" Not enough memory. Please close some files.";
        QTest::newRow("256") << 256 << "Warning|File \"p.png\" cannot be opened. Unexpected read error.";
        QTest::newRow("other") << 128 << "";
    }

    // Each reader error has its message; others none.
    void readErrors()
    {
        QFETCH(int, error);
        QFETCH(QString, box);
        SaveTest::ButtonAnswerer answerer;
        VNBrushImport::ShowReadError(error, QStringLiteral("p.png"));
        QCOMPARE(answerer.boxes, box.isEmpty() ? QStringList() : QStringList{box});
    }

    void importDocument_data()
    {
        QTest::addColumn<QRect>("selection"); // null: none
        QTest::addColumn<bool>("added");
        QTest::newRow("the canvas") << QRect() << true;
        QTest::newRow("a selection") << QRect(4, 4, 20, 10) << true;
        QTest::newRow("2501 x 10 refused") << QRect(0, 0, 2501, 10) << false;
    }

    // The composite, cut by the selection when there is one, becomes a
    // brush; an area longer than 2500 pixels is refused with a message.
    void importDocument()
    {
        QFETCH(QRect, selection);
        QFETCH(bool, added);
        BrushListFixture f;
        KLDocumentInterface* document = f.base.area.documents.at(0);
        if (!selection.isNull())
        {
            KLDocumentInterface::Image mask(uint(selection.width()), uint(selection.height()));
            mask.Fill(KLRGBA32i(0xFF000000u));
            document->SetSelectionMask(mask, selection.topLeft());
            document->EndEditSelection();
        }
        SaveTest::ButtonAnswerer answerer;
        emit f.Settings()->ImportFromDocument();
        QCOMPARE(f.Count(), added ? 4 : 3);
        QCOMPARE(answerer.boxes,
                 added ? QStringList() : QStringList{QStringLiteral("Varnex|Cannot open this brush! It is too big.")});
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The clipboard's picture becomes a brush; an empty clipboard adds none.
    void importClipboard()
    {
        BrushListFixture f;
        emit f.Settings()->ImportFromClipboard();
        QCOMPARE(f.Count(), 3);
        QImage picture(30, 20, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        QGuiApplication::clipboard()->setImage(picture);
        emit f.Settings()->ImportFromClipboard();
        QCOMPARE(f.Count(), 4);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Without the brush factory nothing can be made or added.
    void noFactory()
    {
        EditToolsTest::Managers managers;
        LatchBrushTool tool;
        tool.Initialize();
        QCOMPARE(tool.GetBrushList().size(), 0);
        QImage picture(10, 10, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        tool.MakeBrushFromImage(picture);
        QCOMPARE(tool.GetBrushList().size(), 0);
    }
};

VARNEX_TEST_MAIN(tst_brushlist)
#include "tst_brushlist.moc"
