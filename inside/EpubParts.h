#pragma once
// The readers of an EPUB's parts: META-INF/container.xml names the package
// document; the package lists its files (manifest: id -> path) and the
// reading order (spine: ids); each XHTML file's text is read with block
// elements ending lines (each block a place, "párrafo N"), <br> a line end,
// table cells separated by tabs, and <head>, <script> and <style> left out.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "inside/TextSink.h"
#include "inside/XmlReader.h"

namespace inside {

class EpubContainer final : public XmlHandler {
  public:
    explicit EpubContainer(std::string& packagePath) : packagePath_(packagePath) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view) override {}
    void Text(std::string_view) override {}

  private:
    std::string& packagePath_;
};

class EpubPackage final : public XmlHandler {
  public:
    EpubPackage(std::map<std::string, std::string>& manifest, std::vector<std::string>& spine)
        : manifest_(manifest), spine_(spine) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view) override {}
    void Text(std::string_view) override {}

  private:
    std::map<std::string, std::string>& manifest_;
    std::vector<std::string>& spine_;
};

class XhtmlPart final : public XmlHandler {
  public:
    XhtmlPart(TextSink& sink, std::uint32_t firstParagraph)
        : XmlHandler(sink), sink_(sink), paragraph_(firstParagraph - 1) {}
    void Start(std::string_view name, const char** attributes) override;
    void End(std::string_view name) override;
    void Text(std::string_view text) override;
    std::uint32_t LastParagraph() const { return paragraph_; }

  private:
    TextSink& sink_;
    std::uint32_t paragraph_;
    int hidden_ = 0;
};

// `relative` resolved against the folder of `base` (both paths inside the
// zip), with "." and ".." taken out and any "#fragment" or "%20" escapes
// handled.
std::string ResolvePath(const std::string& base, const std::string& relative);

}  // namespace inside
