// xml_read: an XML document parsed safely with libxml2 (nothing fetched,
// no entity expanded, no DTD loaded; a DOCTYPE that declares entities or
// names an outside DTD refused), and the small walks the readers need.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fault.h"

namespace tst {

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocFree>;

// The document, or null with `fault` set (its line where libxml2 gives one,
// `where` as its named place otherwise).
XmlDocument parseXml(std::string_view bytes, const std::string& where, Fault& fault);

// An element's local name is `name`.
bool isElement(const xmlNode* node, std::string_view name);
// Its child elements of that name, in order.
std::vector<xmlNode*> childElements(const xmlNode* node, std::string_view name);
xmlNode* firstChild(const xmlNode* node, std::string_view name);
// The text within it, of every depth, CDATA included; "" for null.
std::string textOf(const xmlNode* node);
// An attribute's value, or "".
std::string attributeOf(const xmlNode* node, const char* name);

}  // namespace tst
