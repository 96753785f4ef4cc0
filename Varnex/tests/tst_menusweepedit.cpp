// Every entry of the Edit menu but those of its Transform sub-menu, which
// tst_menusweepedittransform sweeps (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepEdit : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepEdit()
        : MenuSweep::Test({QStringLiteral("&Edit")}, {QStringLiteral("&Edit/Transform")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepEdit)
#include "tst_menusweepedit.moc"
