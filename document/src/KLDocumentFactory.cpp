/*
 * Creates, copies and deletes documents through tables of functions, keyed by native format for
 * creation and by runtime type for copying and releasing. Each operation looks its function up
 * under the mutex and runs it unlocked; new documents are then added to m_createdDocuments, and
 * Release takes them out again. The single instance exists only between InitInstance and
 * ReleaseInstance, and Instance returns null outside that span.
 */
#include "KLDocumentFactory.h"

#include "KLColorSampleModel.h"
#include "KLDocumentRGBA32i.h"
#include "KLLog.h"

#include <QtCore/QMutexLocker>

#include <typeinfo>

KLDocumentFactory* KLDocumentFactory::s_instance = nullptr;

void KLDocumentFactory::InitInstance()
{
    if (!s_instance)
        s_instance = new KLDocumentFactory;
}

KLDocumentFactory* KLDocumentFactory::Instance()
{
    return s_instance;
}

// Resetting the pointer lets a later InitInstance build a new factory. Documents still in the list
// are plain pointers and are not deleted with it.
void KLDocumentFactory::ReleaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

KLDocumentFactory::KLDocumentFactory()
{
    // A new document class needs all three entries. The copy and release keys are exact runtime
    // types, so a class derived from KLDocumentRGBA32i would not be found under this one.
    RegCreate(KLDocumentInterface::FormatRGBA32i, &KLDocumentFactory::CreateRGBA32i);
    RegCopy(KLTypeInfo(typeid(KLDocumentRGBA32i)), &KLDocumentFactory::CopyRGBA32i);
    RegRelease(KLTypeInfo(typeid(KLDocumentRGBA32i)), &KLDocumentFactory::ReleaseRGBA32i);
}

KLDocumentFactory::~KLDocumentFactory()
{
    KL_LOG_ERROR("src\\KLDocumentFactory", QStringLiteral("Destroyed"));
}

KLDocumentInterface* KLDocumentFactory::Create(KLDocumentInterface::NativeFormat format)
{
    Creator creator = nullptr;
    {
        // The lock covers the lookup alone, so building a document does not hold up other users of
        // the factory. It is taken again below to record the result.
        QMutexLocker locker(&m_mutex);
        const auto found = m_creators.find(format);
        if (found == m_creators.end())
            return nullptr;
        creator = found->second;
    }
    KLDocumentInterface* document = creator();
    if (document)
    {
        QMutexLocker locker(&m_mutex);
        m_createdDocuments.append(document);
    }
    return document;
}

KLDocumentInterface* KLDocumentFactory::Copy(const KLDocumentInterface* source)
{
    // Has to come before the lookup, since typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    if (!source)
        return nullptr;
    Copier copier = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_copiers.find(KLTypeInfo(typeid(*source)));
        if (found == m_copiers.end())
            return nullptr;
        copier = found->second;
    }
    KLDocumentInterface* copy = copier(source);
    if (copy)
    {
        QMutexLocker locker(&m_mutex);
        m_createdDocuments.append(copy);
    }
    return copy;
}

bool KLDocumentFactory::Release(KLDocumentInterface* document)
{
    Releaser releaser = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        // The entry goes before the document is deleted, so CreatedDocuments does not hand out a
        // pointer whose object is already gone.
        m_createdDocuments.removeAll(document);
        if (!document)
            return false;
        const auto found = m_releasers.find(KLTypeInfo(typeid(*document)));
        if (found == m_releasers.end())
            return false;
        releaser = found->second;
    }
    return releaser(document);
}

// Returns a copy of the list, which the caller can walk without the lock; the documents themselves
// are not copied and can be released meanwhile.
QList<KLDocumentInterface*> KLDocumentFactory::CreatedDocuments() const
{
    QMutexLocker locker(&m_mutex);
    return m_createdDocuments;
}

QList<KLDocumentInterface::NativeFormat> KLDocumentFactory::GetSupportedFormats()
{
    QMutexLocker locker(&m_mutex);
    return m_supportedFormats;
}

// The first registration of a format wins and later ones return false. The format list and the
// creator table change under one lock, which keeps them in step.
bool KLDocumentFactory::RegCreate(KLDocumentInterface::NativeFormat format, Creator creator)
{
    QMutexLocker locker(&m_mutex);
    if (m_supportedFormats.contains(format) || !m_creators.emplace(format, creator).second)
        return false;
    m_supportedFormats.append(format);
    return true;
}

bool KLDocumentFactory::RegCopy(const KLTypeInfo& type, Copier copier)
{
    QMutexLocker locker(&m_mutex);
    return m_copiers.emplace(type, copier).second;
}

bool KLDocumentFactory::RegRelease(const KLTypeInfo& type, Releaser releaser)
{
    QMutexLocker locker(&m_mutex);
    return m_releasers.emplace(type, releaser).second;
}

bool KLDocumentFactory::UnregCreate(KLDocumentInterface::NativeFormat format)
{
    QMutexLocker locker(&m_mutex);
    // The format leaves the supported list only if a creator was really registered for it.
    if (m_creators.erase(format) == 0)
        return false;
    m_supportedFormats.removeOne(format);
    return true;
}

bool KLDocumentFactory::UnregCopy(const KLTypeInfo& type)
{
    QMutexLocker locker(&m_mutex);
    return m_copiers.erase(type) != 0;
}

bool KLDocumentFactory::UnregRelease(const KLTypeInfo& type)
{
    QMutexLocker locker(&m_mutex);
    return m_releasers.erase(type) != 0;
}

KLDocumentInterface* KLDocumentFactory::CreateRGBA32i()
{
    auto* document = new KLDocumentRGBA32i;
    // Binding connects the sample model to its document's signals, and without it GetColor would
    // throw for every sample.
    document->GetColorSamples()->Bind(document);
    return document;
}

KLDocumentInterface* KLDocumentFactory::CopyRGBA32i(const KLDocumentInterface* source)
{
    if (!source || source->GetNativeFormat() != KLDocumentInterface::FormatRGBA32i)
        return nullptr;
    auto* copy = new KLDocumentRGBA32i(*source);
    // The copy's samples must follow the copy itself, so it is bound like a new document.
    copy->GetColorSamples()->Bind(copy);
    return copy;
}

// Null counts as released here, whereas Release returns false for null before it gets this far. A
// document of another format is left alone and reported with false.
bool KLDocumentFactory::ReleaseRGBA32i(KLDocumentInterface* document)
{
    if (!document)
        return true;
    if (document->GetNativeFormat() != KLDocumentInterface::FormatRGBA32i)
        return false;
    delete document;
    return true;
}
