/*
 * Turns a JavaScript value into an image source that no longer depends on JavaScript. The
 * constructor picks the kind and fills the members that kind needs, and analyze passes them on as
 * a view.
 */
#include "Sources.h"

namespace zvuinode {
namespace {

// A copy of the bytes of a Uint8Array or Uint8ClampedArray, from its first element.
std::vector<uint8_t> typedArrayBytes(const Napi::Value& value) {
    napi_typedarray_type type;
    size_t size = 0;
    void* data = nullptr;
    const napi_status status =
        napi_get_typedarray_info(value.Env(), value, &type, &size, &data, nullptr, nullptr);
    NAPI_THROW_IF_FAILED(value.Env(), status, {});
    // size counts elements, which equals the number of bytes only because the accepted array types
    // have one-byte elements.
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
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
        bytes_ = typedArrayBytes(value);
        return;
    }
    const auto image = value.As<Napi::Object>();
    const Napi::Value data = image.Get("data");
    kind_ = Kind::pixels;
    name_ = name.empty() ? "<pixels>" : name;
    bytes_ = typedArrayBytes(data);
    width_ = static_cast<size_t>(image.Get("width").As<Napi::Number>().Int64Value());
    height_ = static_cast<size_t>(image.Get("height").As<Napi::Number>().Int64Value());
}

zvui::ImageReport Source::analyze(const zvui::AnalysisOptions& options) const {
    // The view points into bytes_, so this Source must outlive the call. For a path bytes_ is
    // empty and the size is 0.
    return zvui::analyzeSource({kind_, name_, bytes_.data(), bytes_.size(), width_, height_, 4},
                               options);
}

} // namespace zvuinode
