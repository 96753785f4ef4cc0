// Every entry of the Select menu (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepSelect : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepSelect()
        : MenuSweep::Test({ QStringLiteral("&Select")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepSelect)
#include "tst_menusweepselect.moc"
