#pragma once
// The only creator and releaser of documents: documents are made by native
// format or copied from another document, and every document is given back
// here. An application-wide singleton.

#include "document_export.h"

#include "KLDocumentInterface.h"
#include "KLTypeInfo.h"

#include <QtCore/QList>
#include <QtCore/QMutex>

#include <map>

class DOCUMENT_EXPORT KLDocumentFactory
{
public:
    using Creator = KLDocumentInterface* (*)();
    using Copier = KLDocumentInterface* (*)(const KLDocumentInterface*);
    using Releaser = bool (*)(KLDocumentInterface*);

    static void InitInstance();
    static KLDocumentFactory* Instance();
    static void ReleaseInstance();

    // Null for a format that is not registered.
    KLDocumentInterface* Create(KLDocumentInterface::NativeFormat format);
    // Null for a null source or a source whose type has no copier.
    KLDocumentInterface* Copy(const KLDocumentInterface* source);
    // Frees the document through the releaser of its type; false for null or
    // a type without releaser (the document is then not freed).
    bool Release(KLDocumentInterface* document);
    QList<KLDocumentInterface*> CreatedDocuments() const;
    QList<KLDocumentInterface::NativeFormat> GetSupportedFormats();

    KLDocumentFactory(const KLDocumentFactory&) = delete;
    KLDocumentFactory& operator=(const KLDocumentFactory&) = delete;

private:
    struct TypeOrder
    {
        bool operator()(const KLTypeInfo& a, const KLTypeInfo& b) const { return a.Before(b); }
    };

    KLDocumentFactory();
    ~KLDocumentFactory();

    bool RegCreate(KLDocumentInterface::NativeFormat format, Creator creator);
    bool RegCopy(const KLTypeInfo& type, Copier copier);
    bool RegRelease(const KLTypeInfo& type, Releaser releaser);
    bool UnregCreate(KLDocumentInterface::NativeFormat format);
    bool UnregCopy(const KLTypeInfo& type);
    bool UnregRelease(const KLTypeInfo& type);

    // The functions registered for the one document type.
    static KLDocumentInterface* CreateRGBA32i();
    static KLDocumentInterface* CopyRGBA32i(const KLDocumentInterface* source);
    static bool ReleaseRGBA32i(KLDocumentInterface* document);

    static KLDocumentFactory* s_instance;

    std::map<KLDocumentInterface::NativeFormat, Creator> m_creators;
    std::map<KLTypeInfo, Copier, TypeOrder> m_copiers;
    std::map<KLTypeInfo, Releaser, TypeOrder> m_releasers;
    QList<KLDocumentInterface::NativeFormat> m_supportedFormats;
    QList<KLDocumentInterface*> m_createdDocuments;
    // Guards the tables and the lists: documents are made on worker threads too.
    mutable QMutex m_mutex;
};
