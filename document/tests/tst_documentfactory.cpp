// Making, copying and releasing documents through the factory.

#include "DocumentFixture.h"
#include "KLColorSampleModel.h"

// Exercises the process-wide factory that makes, lists, copies and frees documents.
// instanceLifecycle drives InitInstance and ReleaseInstance by hand, while the other slots build a
// DocumentFixture first and then reach the factory through Instance(). Documents belong to the
// factory: CreatedDocuments() lists them until Release() destroys them. The last slot checks a
// connection inside a document, from its composition signals to its colour samples.
class TestDocumentFactory : public QObject
{
    Q_OBJECT

private slots:
    void instanceLifecycle()
    {
        // This slot builds no fixture, so it needs a process in which no factory exists yet; an
        // instance left over from elsewhere would fail here.
        QVERIFY(KLDocumentFactory::Instance() == nullptr);
        KLDocumentFactory::InitInstance();
        KLDocumentFactory* factory = KLDocumentFactory::Instance();
        QVERIFY(factory);
        KLDocumentInterface* document = factory->Create(KLDocumentInterface::FormatRGBA32i);
        // The second InitInstance comes while a document is listed. If it replaced the factory,
        // the pointer would differ and the list would lose the document.
        KLDocumentFactory::InitInstance();
        QCOMPARE(KLDocumentFactory::Instance(), factory);
        QCOMPARE(factory->CreatedDocuments(), QList<KLDocumentInterface*>({document}));
        QVERIFY(factory->Release(document));
        KLDocumentFactory::ReleaseInstance();
        QVERIFY(KLDocumentFactory::Instance() == nullptr);
        KLDocumentFactory::ReleaseInstance();
    }

    void createsOnlyKnownFormats()
    {
        DocumentFixture fixture;
        KLDocumentFactory* factory = KLDocumentFactory::Instance();
        QCOMPARE(factory->GetSupportedFormats(),
                 QList<KLDocumentInterface::NativeFormat>({KLDocumentInterface::FormatRGBA32i}));
        // The cast makes a value outside GetSupportedFormats(). Create answers null for it and
        // must not leave an entry in the list either.
        QVERIFY(factory->Create(KLDocumentInterface::NativeFormat(1)) == nullptr);
        QVERIFY(factory->CreatedDocuments().isEmpty());

        KLDocumentInterface* document = factory->Create(KLDocumentInterface::FormatRGBA32i);
        QVERIFY(document);
        QCOMPARE(document->GetNativeFormat(), KLDocumentInterface::FormatRGBA32i);
        // Index 0 is taken from the start by "cache layer", so a document without any added layer
        // already counts 1.
        QCOMPARE(document->GetLayersCount(), 1u);
        QCOMPARE(document->GetLayerName(0), QStringLiteral("cache layer"));
        QCOMPARE(document->GetSize(), QSize(0, 0));
        QVERIFY(document->GetChannelModel() != nullptr);
        QVERIFY(document->GetStyleProxy() != nullptr);
        QVERIFY(document->GetStyleState());
    }

    void copiesAreListedAfterTheirSource()
    {
        DocumentFixture fixture;
        KLDocumentFactory* factory = KLDocumentFactory::Instance();
        QVERIFY(factory->Copy(nullptr) == nullptr);
        KLDocumentInterface* source = fixture.Create();
        KLDocumentInterface* copy = factory->Copy(source);
        QVERIFY(copy && copy != source);
        QCOMPARE(copy->GetNativeFormat(), source->GetNativeFormat());
        QCOMPARE(factory->CreatedDocuments(), QList<KLDocumentInterface*>({source, copy}));
    }

    void releaseFreesAndForgets()
    {
        DocumentFixture fixture;
        KLDocumentFactory* factory = KLDocumentFactory::Instance();
        QVERIFY(!factory->Release(nullptr));
        KLDocumentInterface* document = fixture.Create();
        // The spy and the QPointer must be in place before Release, since afterwards the document
        // can no longer be touched; both outlive it.
        QSignalSpy closing(document, &KLDocumentInterface::AboutToClose);
        QPointer<KLDocumentInterface> watch(document);
        QVERIFY(factory->Release(document));
        QCOMPARE(closing.count(), 1);
        QVERIFY(watch.isNull());
        QVERIFY(factory->CreatedDocuments().isEmpty());
    }

    void colourSamplesFollowTheShownComposition()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.Create();
        auto* samples = document->GetColorSamples();
        samples->appendRow(new QStandardItem);
        const QModelIndex sample = samples->index(0, 0);
        emit document->StyledCompositionChanged(QRect(0, 0, 1, 1));
        QVERIFY(samples->data(sample, KLColorSampleModel::SampleStaleRole).toBool());
        // The flag is lowered by hand so that the next check sees the effect of CompositionChanged
        // alone, which must not mark samples stale.
        samples->setData(sample, false, KLColorSampleModel::SampleStaleRole);
        emit document->CompositionChanged(QRect(0, 0, 1, 1));
        QVERIFY(!samples->data(sample, KLColorSampleModel::SampleStaleRole).toBool());
    }
};

VARNEX_TEST_MAIN(TestDocumentFactory)
#include "tst_documentfactory.moc"
