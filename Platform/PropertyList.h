#pragma once

#include <QByteArray>

#include <plist/plist.h>

#include <memory>

// libplist's property lists read from and written to bytes, the one place
// that knows how libplist's interface differs between its versions (2.3
// gave plist_from_memory the format it found and replaced the writers' own
// free functions with plist_mem_free). Reading a node's contents is the same
// in every version and stays with libplist.
namespace PropertyList {

struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

enum class Format { binary, xml };

// The property list in `bytes`, binary or XML; none when they hold none.
Node read(const QByteArray &bytes);

// `node` written in `format`.
QByteArray write(plist_t node, Format format);

} // namespace PropertyList
