#include "xml_read.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

namespace tst {

namespace {

struct Refusal {
    bool refused = false;
    internalSubsetSAXFunc internalSubset = nullptr;
    // The first error, which is where the document went wrong.
    bool failed = false;
    std::string message;
    int line = 0;
};

void onError(void* context, xmlError* error) {
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    auto* refusal = static_cast<Refusal*>(ctxt->_private);
    if (refusal->failed || error == nullptr || error->level < XML_ERR_ERROR) return;
    refusal->failed = true;
    refusal->message = error->message != nullptr ? error->message : "";
    refusal->line = error->line;
}

void stop(xmlParserCtxt* ctxt) {
    static_cast<Refusal*>(ctxt->_private)->refused = true;
    xmlStopParser(ctxt);
}

void onInternalSubset(void* context, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    if (externalId != nullptr || systemId != nullptr) {
        stop(ctxt);
        return;
    }
    static_cast<Refusal*>(ctxt->_private)->internalSubset(context, name, externalId, systemId);
}

void onEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    stop(static_cast<xmlParserCtxt*>(context));
}

}  // namespace

XmlDocument parseXml(std::string_view bytes, const std::string& where, Fault& fault) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        fault = {0, 0, where, Msg::XmlBad, {bytes.empty() ? "the document is empty" : "the document is too large"}};
        return nullptr;
    }
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> ctxt(
        xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())), xmlFreeParserCtxt);
    if (!ctxt) {
        fault = {0, 0, where, Msg::XmlBad, {"out of memory"}};
        return nullptr;
    }
    // No entity substitution, no DTD loaded or checked, nothing from the network.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
    Refusal refusal;
    refusal.internalSubset = ctxt->sax->internalSubset;
    ctxt->_private = &refusal;
    ctxt->sax->internalSubset = onInternalSubset;
    ctxt->sax->entityDecl = onEntity;
    ctxt->sax->serror = onError;
    ctxt->sax->externalSubset = nullptr;
    ctxt->sax->resolveEntity = nullptr;
    xmlParseDocument(ctxt.get());
    XmlDocument doc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    if (refusal.refused) {
        fault = {static_cast<std::size_t>(xmlSAX2GetLineNumber(ctxt.get())), 0, where, Msg::XmlDoctype, {}};
        if (fault.line > 0) fault.where.clear();
        return nullptr;
    }
    if (ctxt->wellFormed == 0 || !doc) {
        std::string message = refusal.message;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        fault = {refusal.line > 0 ? static_cast<std::size_t>(refusal.line) : 0, 0, {}, Msg::XmlBad, {message}};
        if (fault.line == 0) fault.where = where;
        return nullptr;
    }
    return doc;
}

bool isElement(const xmlNode* node, std::string_view name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

std::vector<xmlNode*> childElements(const xmlNode* node, std::string_view name) {
    std::vector<xmlNode*> out;
    if (node == nullptr) return out;
    for (xmlNode* c = node->children; c != nullptr; c = c->next)
        if (isElement(c, name)) out.push_back(c);
    return out;
}

xmlNode* firstChild(const xmlNode* node, std::string_view name) {
    if (node == nullptr) return nullptr;
    for (xmlNode* c = node->children; c != nullptr; c = c->next)
        if (isElement(c, name)) return c;
    return nullptr;
}

std::string textOf(const xmlNode* node) {
    std::string out;
    if (node == nullptr) return out;
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr)
            out += reinterpret_cast<const char*>(c->content);
        else if (c->type == XML_ELEMENT_NODE) out += textOf(c);
    }
    return out;
}

std::string attributeOf(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return {};
    std::string out = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return out;
}

}  // namespace tst
