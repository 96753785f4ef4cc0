// Every filter of the Filter menu, its dialog previewed, applied and cancelled (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepFilter : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepFilter()
        : MenuSweep::Test({ QStringLiteral("Filter")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepFilter)
#include "tst_menusweepfilter.moc"
