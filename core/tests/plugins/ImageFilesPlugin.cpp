// An image file plug-in file: reads and writes "tpa", reads "tpb", both in
// one group.

#include "FakeImageFilePlugin.h"
#include "TestContainer.h"

class ImageFilesPluginContainer : public TestContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CORE_TEST_PLUGIN_IID)
public:
    void CreatePlugins() override
    {
        FakeImageFileSetup setup;
        // The number beside each suffix sets what can be done with it: "tpa", read and written,
        // has 3, while "tpb", only read, has 1.
        setup.formats = {{QStringLiteral("tpa"), 3}, {QStringLiteral("tpb"), 1}};
        setup.groups = {{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000b1}"), QStringLiteral("Test pictures"),
                        {QStringLiteral("tpa"), QStringLiteral("tpb")}}};
        setup.readerUIDs = QStringList{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000b2}")};
        setup.writerUIDs = QStringList{QStringLiteral("{7e0f0000-0000-0000-0000-0000000000b3}")};
        // The container takes the new object over, and TestContainer::ReleasePlugins deletes it
        // through its QObject base.
        RegisterPlugin(new FakeImageFilePlugin(setup));
    }
};

#include "ImageFilesPlugin.moc"
