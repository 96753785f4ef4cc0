// Every adjustment of the Adjust menu, its dialog previewed, applied and cancelled (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepAdjust : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepAdjust()
        : MenuSweep::Test({ QStringLiteral("A&djust")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepAdjust)
#include "tst_menusweepadjust.moc"
