/*
 * Checks loading, saving, sharing and comparing colour profiles, and the pixel transforms built
 * from pairs of them. IccBuilder collects tags and lays them out as an ICC profile in memory,
 * ProfileOf loads those bytes, and the tests then compare descriptions, colour spaces, sizes or
 * transformed pixels. The description matters most: it identifies a profile in the assertions, it
 * decides equality, and two profiles that compare equal give an empty transform. Copies of a
 * profile share their state, so several tests load into one object and look at another.
 */
#include "KLPixelTypes.h"
#include "VNCMSProfile.h"
#include "VNCMSTransform.h"

#include <QtCore/QDataStream>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtTest/QtTest>

#include <cmath>

namespace
{
// Builds small ICC version 2 profiles in memory, so that the tests need no
// profile files: a matrix/TRC RGB display profile, or a profile that only has
// a header, a white point and a description (enough to report its colour
// space and name).
class IccBuilder
{
public:
    struct XYZ
    {
        double x, y, z;
    };

    // Both codes must be four characters long, as Bytes() writes four bytes from each; that is why
    // "RGB " ends in a space.
    IccBuilder(const QByteArray& colourSpace, const QByteArray& deviceClass)
        : m_colourSpace(colourSpace), m_class(deviceClass)
    {
    }

    // The length written counts the terminating zero, which is also why size() + 1 bytes are
    // copied. The zeros after it are empty Unicode and ScriptCode parts, the latter with its fixed
    // 67-byte field.
    IccBuilder& Description(const QByteArray& text)
    {
        QByteArray tag = Type("desc");
        // The stream appends behind the eight bytes from Type(). QDataStream writes big-endian by
        // default, which is the byte order ICC uses, so no swapping is needed here or in Bytes().
        QDataStream s(&tag, QIODevice::Append);
        s << quint32(text.size() + 1);
        s.writeRawData(text.constData(), text.size() + 1);
        s << quint32(0) << quint32(0) << quint16(0) << quint8(0);
        tag.append(67, '\0');
        return Tag("desc", tag);
    }
    IccBuilder& Colour(const char* signature, XYZ value)
    {
        QByteArray tag = Type("XYZ ");
        QDataStream s(&tag, QIODevice::Append);
        s << Fixed(value.x) << Fixed(value.y) << Fixed(value.z);
        return Tag(signature, tag);
    }
    IccBuilder& Gamma(const char* signature, double gamma)
    {
        QByteArray tag = Type("curv");
        QDataStream s(&tag, QIODevice::Append);
        // A count of 1 means that the curve is a single gamma value with eight fraction bits. 2.2
        // * 256 = 563.2 is stored as 563, so the profile really holds about 2.199.
        s << quint32(1) << quint16(std::lround(gamma * 256.0));
        return Tag(signature, tag);
    }
    // An RGB display profile with the given D50-adapted primaries and one
    // gamma for all three channels.
    static QByteArray Rgb(const QByteArray& description, XYZ red, XYZ green, XYZ blue, double gamma)
    {
        return IccBuilder("RGB ", "mntr")
            .Description(description)
            .Colour("wtpt", D50())
            .Colour("rXYZ", red)
            .Colour("gXYZ", green)
            .Colour("bXYZ", blue)
            .Gamma("rTRC", gamma)
            .Gamma("gTRC", gamma)
            .Gamma("bTRC", gamma)
            .Bytes();
    }
    static QByteArray Srgb(const QByteArray& description = "Test sRGB")
    {
        // The three primaries add up to about (0.9643, 1.0, 0.8251), the D50 white point within
        // rounding. The primaries of Wide() do so too, which is what keeps greys neutral between
        // the two.
        return Rgb(description, {0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}, 2.2);
    }
    static QByteArray Wide(const QByteArray& description = "Test wide RGB")
    {
        return Rgb(description, {0.6097, 0.3111, 0.0195}, {0.2053, 0.6257, 0.0609}, {0.1492, 0.0632, 0.7446}, 2.2);
    }
    static XYZ D50() { return {0.9642, 1.0, 0.8249}; }

    QByteArray Bytes() const
    {
        // The table is a count followed by 12 bytes for each tag. The eight tags of Rgb() make it
        // 100 bytes, so their data begins at 128 + 100 = 228; the cut positions in the
        // damaged-profile tests depend on this.
        const quint32 tableSize = 4 + 12 * quint32(m_tags.size());
        QByteArray data;
        quint32 offset = 128 + tableSize;
        QByteArray table;
        QDataStream t(&table, QIODevice::WriteOnly);
        t << quint32(m_tags.size());
        for (const auto& tag : m_tags) {
            t.writeRawData(tag.first.constData(), 4);
            t << offset << quint32(tag.second.size());
            data += tag.second;
            // Tag data must start at a multiple of four, so zeros are added behind it while the
            // table keeps the unpadded size. A gamma tag has 14 bytes and gets two zeros. The
            // offset of the next tag is worked out after this padding.
            while (data.size() % 4)
                data += '\0';
            offset = 128 + tableSize + quint32(data.size());
        }
        QByteArray header;
        QDataStream h(&header, QIODevice::WriteOnly);
        // The header starts with the size of the whole profile, so it is built after the table and
        // the data. 0x02100000 is format version 2.1.
        h << quint32(128 + tableSize + quint32(data.size())) << quint32(0) << quint32(0x02100000);
        h.writeRawData(m_class.constData(), 4);
        h.writeRawData(m_colourSpace.constData(), 4);
        h.writeRawData("XYZ ", 4);
        for (int i = 0; i < 6; ++i)
            h << quint16(0); // date
        // This signature lands at byte 36, where brokenBytesFail_data overwrites it.
        h.writeRawData("acsp", 4);
        h << quint32(0) << quint32(0) << quint32(0) << quint32(0) << quint64(0) << quint32(0);
        h << Fixed(D50().x) << Fixed(D50().y) << Fixed(D50().z);
        // The fields written so far take 80 bytes; zeros fill the header up to its fixed 128.
        header.append(128 - header.size(), '\0');
        return header + table + data;
    }

private:
    static QByteArray Type(const char* signature) { return QByteArray(signature, 4) + QByteArray(4, '\0'); }
    // Sixteen fraction bits, rounded to nearest: 0.9642 becomes 63190.
    static qint32 Fixed(double value) { return qint32(std::lround(value * 65536.0)); }
    // Tags end up in the file in the order of the calls. Returning the builder itself is what lets
    // the calls be chained.
    IccBuilder& Tag(const char* signature, const QByteArray& data)
    {
        m_tags.append({QByteArray(signature, 4), data});
        return *this;
    }

    QByteArray m_colourSpace;
    QByteArray m_class;
    QList<QPair<QByteArray, QByteArray>> m_tags;
};

// A profile that does not load ends the program through qFatal, since a test that went on with an
// empty profile would fail somewhere misleading.
VNCMSProfile ProfileOf(const QByteArray& bytes)
{
    VNCMSProfile profile;
    if (!profile.Load(bytes.constData(), bytes.size()))
        qFatal("test profile does not load");
    return profile;
}

QString Described(const char* text)
{
    // The description keeps its terminating zero.
    return QString::fromLatin1(text) + QChar(0);
}
} // namespace

class TestCmsProfile : public QObject
{
    Q_OBJECT
private slots:
    void defaultProfileIsEmpty()
    {
        const VNCMSProfile profile;
        QVERIFY(profile.IsEmpty());
        QCOMPARE(profile.GetColorSpace(), VNCMSProfile::NoColorSpace);
        QCOMPARE(profile.GetMemSize(), 0);
        QCOMPARE(profile.GetInfo(), QString());
        QVERIFY(profile.ToByteArray().isEmpty());
        char buffer[16];
        // Nothing to save gives 0 for a buffer, which differs from the -1 for a buffer that is too
        // small. Saving to a file reports failure and must not leave an empty file behind.
        QCOMPARE(profile.Save(buffer, int(sizeof buffer)), 0);
        QTemporaryDir dir;
        QVERIFY(!profile.Save(dir.filePath("empty.icc")));
        QVERIFY(!QFile::exists(dir.filePath("empty.icc")));
        QVERIFY(profile == VNCMSProfile());
        QVERIFY(!(profile != VNCMSProfile()));
    }

    void loadedProfileReportsItself()
    {
        const VNCMSProfile profile = ProfileOf(IccBuilder::Srgb());
        QVERIFY(!profile.IsEmpty());
        QCOMPARE(profile.GetColorSpace(), VNCMSProfile::RGBColorSpace);
        // The enumerator has the value of the ICC signature itself: 0x52474220 is "RGB " in ASCII.
        QCOMPARE(quint32(profile.GetColorSpace()), 0x52474220u);
        QCOMPARE(profile.GetInfo(), Described("Test sRGB"));
        QVERIFY(profile.GetMemSize() > 128);
    }

    void bytesRoundTrip()
    {
        const VNCMSProfile profile = ProfileOf(IccBuilder::Srgb());
        const QByteArray bytes = profile.ToByteArray();
        QCOMPARE(bytes.size(), profile.GetMemSize());

        VNCMSProfile loaded;
        // FromByteArray gives no result to check here, so success is seen from the profile no
        // longer being empty.
        loaded.FromByteArray(bytes);
        QVERIFY(!loaded.IsEmpty());
        QVERIFY(loaded == profile);
        QCOMPARE(loaded.GetColorSpace(), VNCMSProfile::RGBColorSpace);
        QCOMPARE(loaded.GetInfo(), Described("Test sRGB"));
    }

    void saveIntoBuffer()
    {
        const VNCMSProfile profile = ProfileOf(IccBuilder::Srgb());
        const int size = profile.GetMemSize();
        // The buffer is eight bytes larger than needed, so the returned value must be the number
        // of bytes written and not the size of the buffer.
        QByteArray buffer(size + 8, '\x55');
        QCOMPARE(profile.Save(buffer.data(), buffer.size()), size);
        QCOMPARE(buffer.left(size), profile.ToByteArray());
        QCOMPARE(profile.Save(buffer.data(), size - 1), -1);
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("profile.icc");
        const VNCMSProfile profile = ProfileOf(IccBuilder::Wide());
        QVERIFY(profile.Save(path));

        VNCMSProfile loaded;
        QVERIFY(loaded.Load(path));
        QVERIFY(loaded == profile);
        QCOMPARE(loaded.GetInfo(), Described("Test wide RGB"));

        // Saving truncates a longer file.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(10000, 'x'));
        file.close();
        QVERIFY(profile.Save(path));
        QCOMPARE(QFileInfo(path).size(), qint64(profile.GetMemSize()));

        // A file that cannot be opened is a failure and leaves the loaded profile as it was,
        // unlike an empty file, which loads as an empty profile.
        QVERIFY(!loaded.Load(dir.filePath("missing.icc")));
        QVERIFY(loaded == profile);
    }

    void emptyFileEmptiesEverySharer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.icc");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        VNCMSProfile a = ProfileOf(IccBuilder::Srgb());
        // The copy shares its state with a, so loading the empty file into a empties b as well.
        // Loading zero bytes from memory behaves differently: it empties just the object it is
        // called on, as loadingIntoSharedProfile shows.
        const VNCMSProfile b = a;
        QVERIFY(a.Load(path));
        QVERIFY(a.IsEmpty());
        QVERIFY(b.IsEmpty());

        VNCMSProfile fresh;
        QVERIFY(fresh.Load(path));
        QVERIFY(fresh.IsEmpty());
    }

    void brokenBytesFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray valid = IccBuilder::Srgb();
        QTest::newRow("garbage") << QByteArray(300, '\x5A');
        // 100 bytes end inside the 128-byte header. The next row keeps 200 bytes, which end inside
        // the tag table at bytes 128 to 227.
        QTest::newRow("too short for a header") << valid.left(100);
        QTest::newRow("tag table cut off") << valid.left(200);
        QByteArray badMagic = valid;
        badMagic.replace(36, 4, "xxxx");
        QTest::newRow("no signature") << badMagic;
    }
    void brokenBytesFail()
    {
        QFETCH(QByteArray, bytes);
        // The bytes are tried on an empty profile, on a shared one and through a file. Each time
        // the load must fail and leave the earlier contents in place, for the sharer too.
        VNCMSProfile empty;
        QVERIFY(!empty.Load(bytes.constData(), bytes.size()));
        QVERIFY(empty.IsEmpty());

        VNCMSProfile loaded = ProfileOf(IccBuilder::Wide());
        const VNCMSProfile sharer = loaded;
        QVERIFY(!loaded.Load(bytes.constData(), bytes.size()));
        QCOMPARE(loaded.GetInfo(), Described("Test wide RGB"));
        QCOMPARE(sharer.GetInfo(), Described("Test wide RGB"));

        QTemporaryDir dir;
        const QString path = dir.filePath("broken.icc");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(!loaded.Load(path));
        QCOMPARE(loaded.GetInfo(), Described("Test wide RGB"));
    }

    void damagedTagsDoNotCrash()
    {
        // Little CMS reads tags only when they are asked for, so a profile
        // whose tag data is cut off still opens; what it lacks shows up as an
        // empty description and a transform that cannot be built.
        const QByteArray valid = IccBuilder::Srgb();
        // The tag data begins at byte 228, so 12 bytes of it remain. They belong to the
        // description, which comes first in the table and so cannot be read in full.
        const QByteArray cut = valid.left(240); // header and tag table, little tag data
        VNCMSProfile damaged;
        QVERIFY(damaged.Load(cut.constData(), cut.size()));
        QCOMPARE(damaged.GetColorSpace(), VNCMSProfile::RGBColorSpace);
        // The expected message has to be announced before the call that logs it, and each
        // announcement covers one message. That is why it is repeated before the transform is
        // built, which logs it once more.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Read profile info error\\.$"));
        QCOMPARE(damaged.GetInfo(), QString());
        // The result is not looked at; the call just has to return for a profile with missing tag
        // data.
        damaged.ToByteArray();

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Read profile info error\\.$"));
        const VNCMSTransform transform(damaged, ProfileOf(IccBuilder::Wide()));
        QVERIFY(transform.IsEmpty());
        // An empty transform can still be applied and leaves the pixel unchanged.
        KLRGBA32i pixel(0xFF123456u);
        transform(pixel);
        QCOMPARE(pixel.argb, 0xFF123456u);
    }

    void negativeSizeFails()
    {
        VNCMSProfile profile = ProfileOf(IccBuilder::Srgb());
        // A negative size is an error and keeps the profile, whereas a size of zero is a
        // successful load that empties it.
        QVERIFY(!profile.Load("", -1));
        QVERIFY(!profile.IsEmpty());
    }

    void loadingIntoSharedProfile()
    {
        VNCMSProfile a = ProfileOf(IccBuilder::Srgb());
        VNCMSProfile b;
        b = a;
        const QByteArray wide = IccBuilder::Wide();
        // Loading valid bytes goes into the state that a and b share, so b reports the new profile
        // although Load was called on a.
        QVERIFY(a.Load(wide.constData(), wide.size()));
        QCOMPARE(b.GetInfo(), Described("Test wide RGB"));

        // Loading nothing detaches a from the shared state instead of clearing it, so b keeps the
        // wide profile.
        QVERIFY(a.Load(nullptr, 0));
        QVERIFY(a.IsEmpty());
        QVERIFY(!b.IsEmpty());
        QCOMPARE(b.GetInfo(), Described("Test wide RGB"));

        VNCMSProfile fresh;
        QVERIFY(fresh.Load(nullptr, 0));
        QVERIFY(fresh.IsEmpty());
    }

    void profilesOutliveTheirSource()
    {
        // The first profile is on the heap so that it can be deleted while its copies are still in
        // use.
        VNCMSProfile* first = new VNCMSProfile(ProfileOf(IccBuilder::Srgb()));
        const VNCMSProfile copy(*first);
        VNCMSProfile assigned;
        assigned = *first;
        // Assigning a profile to itself must not release the state it is about to keep.
        assigned = assigned;
        delete first;
        QCOMPARE(copy.GetInfo(), Described("Test sRGB"));
        QCOMPARE(assigned.GetInfo(), Described("Test sRGB"));
    }

    void equalityIsByDescription()
    {
        const VNCMSProfile srgb = ProfileOf(IccBuilder::Srgb());
        // This profile has the primaries of Wide() under the name of the other one. It compares
        // equal all the same, because the colour data plays no part in the comparison.
        const VNCMSProfile wideNamedAlike = ProfileOf(IccBuilder::Wide("Test sRGB"));
        const VNCMSProfile wide = ProfileOf(IccBuilder::Wide());
        QVERIFY(srgb == wideNamedAlike);
        QVERIFY(srgb != wide);
        QVERIFY(srgb != VNCMSProfile());
    }

    void missingDescriptionIsLogged()
    {
        // A white point alone is enough for the profile to load. The missing description shows up
        // when GetInfo() asks for it, so the expected message is announced just before that call.
        const VNCMSProfile profile = ProfileOf(IccBuilder("RGB ", "mntr").Colour("wtpt", IccBuilder::D50()).Bytes());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(R"(Line=\d+, file="src\\VNCMSProfile"\. Read profile info error\.$)"));
        QCOMPARE(profile.GetInfo(), QString());
    }

    void emptyTransforms()
    {
        const VNCMSProfile srgb = ProfileOf(IccBuilder::Srgb());
        const VNCMSProfile cmyk =
            ProfileOf(IccBuilder("CMYK", "prtr").Description("Test CMYK").Colour("wtpt", IccBuilder::D50()).Bytes());
        QCOMPARE(cmyk.GetColorSpace(), VNCMSProfile::CMYKColorSpace);

        // Each of these ends up empty for its own reason: no profiles at all, the same profile
        // twice, different colours under one name, a CMYK target, and an empty source.
        const VNCMSTransform none;
        const VNCMSTransform same(srgb, VNCMSProfile(srgb));
        const VNCMSTransform sameName(srgb, ProfileOf(IccBuilder::Wide("Test sRGB")));
        const VNCMSTransform toCmyk(srgb, cmyk);
        const VNCMSTransform fromEmpty(VNCMSProfile(), srgb);
        for (const VNCMSTransform* transform : {&none, &same, &sameName, &toCmyk, &fromEmpty}) {
            QVERIFY(transform->IsEmpty());
            KLRGBA32i pixel(0x80FF0000u);
            (*transform)(pixel);
            QCOMPARE(pixel.argb, 0x80FF0000u);
            QColor colour(QColor::fromRgba(0x80FF0000u));
            (*transform)(colour);
            QCOMPARE(colour.rgba(), 0x80FF0000u);
        }
    }

    void transformBetweenRgbProfiles()
    {
        const VNCMSTransform transform(ProfileOf(IccBuilder::Srgb()), ProfileOf(IccBuilder::Wide()));
        QVERIFY(!transform.IsEmpty());

        // The wide gamut reaches sRGB red with less than full red.
        KLRGBA32i red(0x40FF0000u);
        transform(red);
        // Alpha is not a colour channel and must come through the transform exactly, so no
        // tolerance is allowed.
        QCOMPARE(red.a, quint8(0x40));
        QVERIFY2(red.r > 150 && red.r < 250, qPrintable(QString::number(red.argb, 16)));
        QVERIFY(red.g < 10);
        QVERIFY(red.b < 10);

        // Same white point and gamma: greys stay grey.
        for (quint32 grey : {0x00000000u, 0x7F808080u, 0xFFFFFFFFu}) {
            KLRGBA32i pixel(grey);
            transform(pixel);
            QCOMPARE(pixel.a, quint8(grey >> 24));
            for (quint8 channel : {pixel.b, pixel.g, pixel.r})
                QVERIFY2(std::abs(int(channel) - int(grey & 0xFF)) <= 1, qPrintable(QString::number(pixel.argb, 16)));
        }

        // A QColor goes the same way as the pixel, alpha included.
        QColor colour(QColor::fromRgba(0x40FF0000u));
        transform(colour);
        // The red pixel transformed above is the reference, so both overloads must give identical
        // bits.
        QCOMPARE(colour.rgba(), red.argb);
    }

    void transformCopies()
    {
        const VNCMSTransform original(ProfileOf(IccBuilder::Srgb()), ProfileOf(IccBuilder::Wide()));
        KLRGBA32i expected(0xFF00FF00u);
        original(expected);

        const VNCMSTransform copy(original);
        VNCMSTransform assigned;
        assigned = original;
        // The transform must survive being assigned to itself; the loop below then uses it to
        // convert a pixel.
        assigned = assigned;
        // The cast gives both list elements the same pointer type, which the braced list needs:
        // copy is const and assigned is not.
        for (const VNCMSTransform* transform : {&copy, static_cast<const VNCMSTransform*>(&assigned)}) {
            QVERIFY(!transform->IsEmpty());
            KLRGBA32i pixel(0xFF00FF00u);
            (*transform)(pixel);
            QCOMPARE(pixel.argb, expected.argb);
        }

        // Replacing one copy by an empty transform must not empty the original it was copied from.
        assigned = VNCMSTransform();
        QVERIFY(assigned.IsEmpty());
        QVERIFY(!original.IsEmpty());
    }
};

VARNEX_TEST_MAIN(TestCmsProfile)
#include "tst_cmsprofile.moc"
