/*
 * Resolves libavif at run time into a table of function pointers, so callers reach the library
 * through that table. load() opens the shared object and binds the functions one by one, leaving
 * either a complete table or an error text. avifLibrary() runs load() on its first call and keeps
 * the outcome in a static, so later calls get the same table or the same failure without another
 * attempt.
 */
#include <ZVUIUtil/Platform/Codecs/AVIFLibrary.h>

#include <dlfcn.h>

namespace zvimageio {
namespace {

struct LoadedLibrary {
    AVIFLibrary functions{};
    bool loaded = false;
    std::string error;
};

template <class Function> bool bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

LoadedLibrary load() {
    LoadedLibrary library;
    // The build's own libavif, by its soname: the one the headers were compiled against.
    void* handle = dlopen(ZV_AVIF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        library.error = reason ? reason : "cannot load " ZV_AVIF_SONAME;
        return library;
    }
    AVIFLibrary& f = library.functions;
    // The && chain stops at the first name that does not resolve, so the dlerror() read below
    // describes that name.
    library.loaded = bind(handle, "avifDecoderCreate", f.decoderCreate) &&
                     bind(handle, "avifDecoderDestroy", f.decoderDestroy) &&
                     bind(handle, "avifDecoderSetIOMemory", f.decoderSetIOMemory) &&
                     bind(handle, "avifDecoderParse", f.decoderParse) &&
                     bind(handle, "avifDecoderNextImage", f.decoderNextImage) &&
                     bind(handle, "avifDecoderNthImageMaxExtent", f.decoderNthImageMaxExtent) &&
                     bind(handle, "avifCodecName", f.codecName) &&
                     bind(handle, "avifResultToString", f.resultToString) &&
                     bind(handle, "avifRGBImageSetDefaults", f.rgbImageSetDefaults) &&
                     bind(handle, "avifImageYUVToRGB", f.imageYUVToRGB) &&
                     bind(handle, "avifColorPrimariesGetValues", f.colorPrimariesGetValues);
    if (!library.loaded) {
        // Read and copied before dlclose(), which may replace the message or invalidate its
        // storage. Pointers bound before the failure dangle once the library is unloaded, hence
        // the loaded flag that guards the table.
        const char* reason = dlerror();
        library.error = reason ? reason : ZV_AVIF_SONAME " lacks a function the decoder calls";
        dlclose(handle);
    }
    // Loaded, the library stays for the life of the process.
    return library;
}

} // namespace

const AVIFLibrary* avifLibrary(std::string& error) {
    static const LoadedLibrary library = load();
    if (!library.loaded) {
        error = library.error;
        return nullptr;
    }
    return &library.functions;
}

} // namespace zvimageio
