// Every entry of the Image menu (see MenuSweep.h).
#include "MenuSweep.h"

class tst_MenuSweepImage : public MenuSweep::Test
{
    Q_OBJECT
public:
    tst_MenuSweepImage()
        : MenuSweep::Test({ QStringLiteral("I&mage")})
    {
    }
};

VARNEX_TEST_MAIN(tst_MenuSweepImage)
#include "tst_menusweepimage.moc"
