/*
 * Checks three lookups of KLBatchMessage: message to name, name to message, and error code to
 * text. QtTest runs each test slot once per row of the table filled by its _data partner, and
 * QFETCH reads that row. Codes travel through the tables as int, so values outside the expected
 * range can be tried too.
 */
#include "KLBatchMessage.h"

#include <QtTest/QtTest>

class tst_batchmessage : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void fromName_data();
    void fromName();
    void errorDescriptions_data();
    void errorDescriptions();
};

void tst_batchmessage::names_data()
{
    QTest::addColumn<int>("message");
    for (int i = 0; i <= 21; ++i)
        QTest::addRow("%d", i) << i;
}

void tst_batchmessage::names()
{
    QFETCH(int, message);
    // A name is the plain decimal form of its code: 7 must give "7", and FromName must turn that
    // back into 7.
    const QString name = KLBatchMessage::Name(KLBatchMessage::Message(message));
    QCOMPARE(name, QString::number(message));
    QCOMPARE(int(KLBatchMessage::FromName(name)), message);
}

void tst_batchmessage::fromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("message");
    QTest::newRow("21") << "21" << 21;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("leading zero") << "05" << 5;
    // From here on the text is no decimal number from 0 to 21, and 1000 is the one result expected
    // for all of it, empty and null included.
    QTest::newRow("22") << "22" << 1000;
    QTest::newRow("-1") << "-1" << 1000;
    QTest::newRow("abc") << "abc" << 1000;
    QTest::newRow("empty") << "" << 1000;
    QTest::newRow("null") << QString() << 1000;
    QTest::newRow("hex") << "0x5" << 1000;
    QTest::newRow("overflow") << "99999999999" << 1000;
    QTest::newRow("Open file") << "Open file" << 1000;
}

void tst_batchmessage::fromName()
{
    QFETCH(QString, name);
    QFETCH(int, message);
    QCOMPARE(int(KLBatchMessage::FromName(name)), message);
}

void tst_batchmessage::errorDescriptions_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    // The array position is the error code, so order matters: entry 5 is "Empty batch document.".
    // A new text also needs a higher loop bound, and the "12" row below has to move past it.
    const char* const texts[] = {"No error.",
                                 "Unsupported input format.",
                                 "Error reading file.",
                                 "Unsupported output format.",
                                 "Error writing output format.",
                                 "Empty batch document.",
                                 "Error reading output settings.",
                                 "Adjustment manager does not exist.",
                                 "Adjustment does not exist.",
                                 "Apply adjustment error.",
                                 "Image too large.",
                                 "File name already exists."};
    for (int i = 0; i < 12; ++i)
        QTest::addRow("%d", i) << i << QString::fromLatin1(texts[i]);
    QTest::newRow("12") << 12 << "Unknown error.";
    QTest::newRow("-1") << -1 << "Unknown error.";
}

void tst_batchmessage::errorDescriptions()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(KLBatchMessage::ErrorDescription(KLBatchMessage::Error(error)), text);
}

// Q_OBJECT is used in a .cpp here, so the moc output must be included for QtTest to find the
// private slots.
VARNEX_TEST_MAIN(tst_batchmessage)
#include "tst_batchmessage.moc"
