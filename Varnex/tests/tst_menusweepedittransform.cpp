// Every entry of the Edit menu's Transform sub-menu (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepEditTransform : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepEditTransform()
        : MenuSweep::Test({QStringLiteral("&Edit/Transform")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepEditTransform)
#include "tst_menusweepedittransform.moc"
