#include "Sources.h"

#include "InMemoryAnalysis.h"

#include <exception>
#include <new>

namespace zvuinode {
namespace {

// The bytes of a Uint8Array or Uint8ClampedArray, from its first element.
void typedArrayBytes(const Napi::Value& value, const uint8_t*& bytes, size_t& size) {
    napi_typedarray_type type;
    void* data = nullptr;
    const napi_status status =
        napi_get_typedarray_info(value.Env(), value, &type, &size, &data, nullptr, nullptr);
    NAPI_THROW_IF_FAILED_VOID(value.Env(), status);
    bytes = static_cast<const uint8_t*>(data);
}

} // namespace

Source::Source(const Napi::Value& value, const std::string& name) {
    if (value.IsString()) {
        kind_ = Kind::path;
        name_ = value.As<Napi::String>().Utf8Value();
        return;
    }
    if (value.IsTypedArray()) {
        kind_ = Kind::data;
        name_ = name.empty() ? "<bytes>" : name;
        typedArrayBytes(value, bytes_, size_);
        owner_ = Napi::Persistent(value.As<Napi::Object>());
        return;
    }
    const auto image = value.As<Napi::Object>();
    const Napi::Value data = image.Get("data");
    kind_ = Kind::pixels;
    name_ = name.empty() ? "<pixels>" : name;
    typedArrayBytes(data, bytes_, size_);
    owner_ = Napi::Persistent(data.As<Napi::Object>());
    width_ = static_cast<size_t>(image.Get("width").As<Napi::Number>().Int64Value());
    height_ = static_cast<size_t>(image.Get("height").As<Napi::Number>().Int64Value());
}

zvui::ImageReport Source::analyze(const zvui::AnalysisOptions& options) const {
    zvui::ImageReport report;
    try {
        switch (kind_) {
        case Kind::path:
            return zvui::analyzeImageFile(name_, options);
        case Kind::data:
            return zvui::analyzeImageData(bytes_, size_, name_, options);
        case Kind::pixels:
            break;
        }
        return zvui::analyzeImagePixels(bytes_, width_, height_, 4, name_, options);
    } catch (const std::bad_alloc&) {
        report.error = "out of memory";
    } catch (const std::exception& e) {
        report.error = e.what();
    }
    report.file = name_;
    return report;
}

} // namespace zvuinode
