// Every entry of the Edit menu (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepEdit : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepEdit()
        : MenuSweep::Test({ QStringLiteral("&Edit")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepEdit)
#include "tst_menusweepedit.moc"
