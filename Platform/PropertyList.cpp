#include "Platform/PropertyList.h"

#include <cstdint>

// QUIB_PLIST_2_3: set by the build from libplist's pkg-config version, as
// its header names no version.

namespace PropertyList {

Node read(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    plist_t root = nullptr;
#if QUIB_PLIST_2_3
    plist_format_t format = PLIST_FORMAT_NONE;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root, &format);
    Node node(root);
    // libplist 2.3 reads JSON and OpenStep's format too, which are no
    // property lists here.
    if (format != PLIST_FORMAT_BINARY && format != PLIST_FORMAT_XML)
        return nullptr;
    return node;
#else
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    return Node(root);
#endif
}

QByteArray write(plist_t node, Format format)
{
    char *bytes = nullptr;
    uint32_t length = 0;
    if (format == Format::binary)
        plist_to_bin(node, &bytes, &length);
    else
        plist_to_xml(node, &bytes, &length);
    const QByteArray written(bytes, qsizetype(length));
#if QUIB_PLIST_2_3
    plist_mem_free(bytes);
#else
    if (format == Format::binary)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);
#endif
    return written;
}

} // namespace PropertyList
