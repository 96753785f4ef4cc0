// Every entry of the Layer menu, its new adjustment layers among them (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepLayer : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepLayer()
        : MenuSweep::Test({ QStringLiteral("&Layer")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepLayer)
#include "tst_menusweeplayer.moc"
