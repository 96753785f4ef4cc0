// The meta-objects of the interfaces are part of their contract: callers find
// the objects by class name with qobject_cast and connect to the signals by
// their signatures.

#include "VNAdjustment.h"
#include "VNAdjustmentWidget.h"
#include "VNBrushPlugin.h"
#include "VNImageFilePlugin.h"
#include "VNImageFileReader.h"
#include "VNImageFileWriter.h"
#include "VNPlugin.h"
#include "VNPluginContainer.h"
#include "VNTrigger.h"

#include <QtTest/QtTest>

// Makes the pointer type known to Qt's type system, which addColumn and QFETCH need for the "meta"
// column. It has to stand at global scope and before the first use.
Q_DECLARE_METATYPE(const QMetaObject*)

class TestPluginMetaObjects : public QObject
{
    Q_OBJECT
private slots:
    // Each row names a class, its direct base and the signals it declares itself. An empty list
    // means that the class must add no signal, slot or invokable method.
    void classesAndSignals_data()
    {
        QTest::addColumn<const QMetaObject*>("meta");
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QByteArray>("superClass");
        QTest::addColumn<QByteArrayList>("ownSignals");

        QTest::newRow("plug-in") << &VNPlugin::staticMetaObject << QByteArray("VNPlugin") << QByteArray("QObject")
                                 << QByteArrayList();
        QTest::newRow("container") << &VNPluginContainer::staticMetaObject << QByteArray("VNPluginContainer")
                                   << QByteArray("QObject") << QByteArrayList();
        QTest::newRow("image file plug-in") << &VNImageFilePlugin::staticMetaObject << QByteArray("VNImageFilePlugin")
                                            << QByteArray("VNPlugin") << QByteArrayList();
        QTest::newRow("brush plug-in") << &VNBrushPlugin::staticMetaObject << QByteArray("VNBrushPlugin")
                                       << QByteArray("VNPlugin") << QByteArrayList();
        QTest::newRow("trigger") << &VNTrigger::staticMetaObject << QByteArray("VNTrigger") << QByteArray("QObject")
                                 << QByteArrayList();
        QTest::newRow("adjustment widget")
            << &VNAdjustmentWidget::staticMetaObject << QByteArray("VNAdjustmentWidget") << QByteArray("QWidget")
            << QByteArrayList{"AboutUserParamsChanged()"};
        // The signatures are in Qt's normalised form, without spaces, and a parameter declared as
        // const QString& appears as QString. String-based connections look signals up in this
        // form.
        QTest::newRow("reader") << &VNImageFileReader::staticMetaObject << QByteArray("VNImageFileReader")
                                << QByteArray("QObject")
                                << QByteArrayList{"ReadProgressRangeChanged(int,int)", "ReadProgressChanged(int)",
                                                  "ReadFinished()", "ProgressStageChanged(QString)"};
        QTest::newRow("writer") << &VNImageFileWriter::staticMetaObject << QByteArray("VNImageFileWriter")
                                << QByteArray("QObject")
                                << QByteArrayList{"WriteProgressRangeChanged(int,int)", "WriteProgressChanged(int)",
                                                  "WriteFinished()", "ProgressStageChanged(QString)"};
    }
    void classesAndSignals()
    {
        QFETCH(const QMetaObject*, meta);
        QFETCH(QByteArray, className);
        QFETCH(QByteArray, superClass);
        QFETCH(QByteArrayList, ownSignals);

        QCOMPARE(QByteArray(meta->className()), className);
        // superClass gives the direct base only, so a class inserted between the two would fail
        // here.
        QCOMPARE(QByteArray(meta->superClass()->className()), superClass);

        // Signals, slots and properties of its own, in declaration order.
        QByteArrayList methods;
        // methodOffset is the index of the first method the class adds itself. Starting there
        // leaves out inherited ones, such as destroyed and deleteLater of QObject.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        {
            // A slot or invokable method fails the row at once, even if its signature were in the
            // list.
            QCOMPARE(meta->method(i).methodType(), QMetaMethod::Signal);
            methods << meta->method(i).methodSignature();
        }
        QCOMPARE(methods, ownSignals);
        // propertyCount includes the inherited properties and propertyOffset counts only those, so
        // equality means that the class adds none.
        QCOMPARE(meta->propertyCount(), meta->propertyOffset());
    }

    // An adjustment is recognised as a plug-in object; it has no meta-object
    // of its own.
    void adjustmentAnswersAsPlugin()
    {
        // The addresses are compared, not the contents. A class without Q_OBJECT inherits the
        // static member of its base, so both expressions name one object; adding Q_OBJECT to
        // VNAdjustment would break the equality.
        QCOMPARE(&VNAdjustment::staticMetaObject, &VNPlugin::staticMetaObject);
    }
};

VARNEX_TEST_MAIN(TestPluginMetaObjects)
#include "tst_pluginmetaobjects.moc"
