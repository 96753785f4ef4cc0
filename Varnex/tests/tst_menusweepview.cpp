// Every entry of the Module, View, Settings, Window and Help menus (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepView : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepView()
        : MenuSweep::Test({ QStringLiteral("Module"), QStringLiteral("&View"), QStringLiteral("Se&ttings"), QStringLiteral("&Window"), QStringLiteral("&Help")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepView)
#include "tst_menusweepview.moc"
