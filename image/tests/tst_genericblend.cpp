/*
 * Checks that an abstract blend interface works through a base pointer or reference: copying,
 * deletion and both blend calls must end in the derived class. ToolBlend mixes no pixels; it
 * records the latest call's arguments, and a static count follows how many instances exist. One
 * test clones an object, lets both objects die through the interface and then reads the count. The
 * other makes both calls through a base reference and compares the record with what was passed.
 */
#include "KLGenericRGBABlendFunction.h"
#include "KLImage"

#include <QtTest/QtTest>

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using KLBlend::GenericRGBABlendFunction;

static_assert(std::is_abstract<GenericRGBABlendFunction>::value, "the library provides only the interface");
static_assert(std::has_virtual_destructor<GenericRGBABlendFunction>::value, "owners delete through the interface");

// What a blend call received, to see that it reached the derived function
// with the caller's objects.
struct Received
{
    const char* operation = nullptr;
    // Addresses rather than copies are kept, so a test can tell the caller's own image from an
    // equal one; they mean something only while those images live.
    const RGBAImage* source = nullptr;
    const RGBAImage* destination = nullptr;
    const RGBAImage* mask = nullptr;
    quint32 outside = 0;
    QRect sourceRect;
    QRect destinationRect;
    QRect maskRect;
};

// A tool's blend function as the document sees it: state of its own, copied
// by Clone, and counted so that deletion through the interface shows.
class ToolBlend : public GenericRGBABlendFunction
{
public:
    explicit ToolBlend(int strength)
        : m_strength(strength)
    {
        ++s_alive;
    }
    ToolBlend(const ToolBlend& other)
        : GenericRGBABlendFunction(other)
        , m_strength(other.m_strength)
    {
        // Counted here as well, because Clone goes through this constructor while the destructor
        // counts down for each object; without it one original and one clone would end at -1. The
        // record of calls is not copied, so a clone starts with none.
        ++s_alive;
    }
    ~ToolBlend() override { --s_alive; }

    GenericRGBABlendFunction* Clone() const override { return new ToolBlend(*this); }

    void BlendWithMask(const RGBAImage& source, RGBAImage& destination, const RGBAImage& mask,
                       const KLRGBA32i& outside, const QRect& sourceRect, const QRect& destinationRect,
                       const QRect& maskRect) override
    {
        m_received = {"BlendWithMask", &source, &destination, &mask,
                      outside.argb, sourceRect, destinationRect, maskRect};
    }

    void Blend(const RGBAImage& source, RGBAImage& destination, const QRect& sourceRect,
               const QRect& destinationRect) override
    {
        // Without a mask, the mask address, outside colour and mask rectangle are reset, so
        // nothing of an earlier BlendWithMask remains in the record.
        m_received = {"Blend", &source, &destination, nullptr, 0, sourceRect, destinationRect, QRect()};
    }

    int Strength() const { return m_strength; }
    const Received& LastCall() const { return m_received; }

    static int s_alive;

private:
    int m_strength;
    Received m_received;
};

int ToolBlend::s_alive = 0;
} // namespace

class TestGenericBlend : public QObject
{
    Q_OBJECT

private slots:
    void cloneMakesTheSameKindOwnedByTheCaller();
    void blendCallsReachTheDerivedFunction();
};

void TestGenericBlend::cloneMakesTheSameKindOwnedByTheCaller()
{
    {
        const std::unique_ptr<GenericRGBABlendFunction> given(new ToolBlend(7));
        const std::unique_ptr<GenericRGBABlendFunction> kept(given->Clone());
        QVERIFY(kept);
        QVERIFY(kept.get() != given.get());
        // Dereferencing gives typeid the dynamic type, so a Clone that returned some other derived
        // class fails here.
        QVERIFY(typeid(*kept) == typeid(ToolBlend));
        const ToolBlend* tool = dynamic_cast<const ToolBlend*>(kept.get());
        QVERIFY(tool);
        QCOMPARE(tool->Strength(), 7);
        QCOMPARE(ToolBlend::s_alive, 2);
    }
    // Both were deleted through the interface, derived destructor included.
    QCOMPARE(ToolBlend::s_alive, 0);
}

void TestGenericBlend::blendCallsReachTheDerivedFunction()
{
    ToolBlend tool(1);
    GenericRGBABlendFunction& function = tool;
    const RGBAImage source;
    RGBAImage destination;
    const RGBAImage mask;

    // The null destination rectangle and the negative left edge must arrive unchanged, neither
    // normalised nor clipped on the way.
    function.BlendWithMask(source, destination, mask, KLRGBA32i(0xFFFFFFFFu), QRect(1, 2, 30, 40), QRect(),
                           QRect(-5, 6, 7, 8));
    Received call = tool.LastCall();
    QCOMPARE(call.operation, "BlendWithMask");
    QCOMPARE(call.source, &source);
    QCOMPARE(call.destination, &destination);
    QCOMPARE(call.mask, &mask);
    QCOMPARE(call.outside, 0xFFFFFFFFu);
    QCOMPARE(call.sourceRect, QRect(1, 2, 30, 40));
    QVERIFY(call.destinationRect.isNull());
    QCOMPARE(call.maskRect, QRect(-5, 6, 7, 8));

    function.Blend(source, destination, QRect(9, 8, 7, 6), QRect(0, 0, 7, 6));
    call = tool.LastCall();
    QCOMPARE(call.operation, "Blend");
    QCOMPARE(call.source, &source);
    QCOMPARE(call.destination, &destination);
    QCOMPARE(call.sourceRect, QRect(9, 8, 7, 6));
    QCOMPARE(call.destinationRect, QRect(0, 0, 7, 6));
}

VARNEX_TEST_MAIN(TestGenericBlend)
#include "tst_genericblend.moc"
