// libcurl loaded on the first request instead of at start.
//
// libcurl brings 26 libraries of its own (TLS, Kerberos, LDAP, SSH, IDN…):
// linked at start, the dynamic loader maps and relocates them before main,
// about 5 ms and 5 MB before the window can paint, for a program whose first
// request runs on a worker thread anyway. These definitions of the few
// functions web/ calls stand in for libcurl's: the first call of any of them
// loads libcurl.so.4 (initialising it once) and each forwards to libcurl's
// own function. Callers keep curl.h's names and its type checks.
//
// A program that links libcurl itself gets libcurl's functions, or these,
// which then forward to the same library: either way one libcurl.

// curl.h's type-checking macros would expand the definitions below.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";  // the SONAME since libcurl 7.16

struct CurlFunctions {
  CURLcode (*globalInit)(long) = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyPerform)(CURL*) = nullptr;
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easyReset)(CURL*) = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
  void (*slistFreeAll)(curl_slist*) = nullptr;
  bool loaded = false;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

CurlFunctions Load() {
  CurlFunctions curl;
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return curl;
  curl.loaded = Resolve(library, "curl_global_init", curl.globalInit) &&
                Resolve(library, "curl_easy_init", curl.easyInit) &&
                Resolve(library, "curl_easy_setopt", curl.easySetopt) &&
                Resolve(library, "curl_easy_perform", curl.easyPerform) &&
                Resolve(library, "curl_easy_getinfo", curl.easyGetinfo) &&
                Resolve(library, "curl_easy_reset", curl.easyReset) &&
                Resolve(library, "curl_easy_cleanup", curl.easyCleanup) &&
                Resolve(library, "curl_slist_append", curl.slistAppend) &&
                Resolve(library, "curl_slist_free_all", curl.slistFreeAll);
  // Kept loaded for the life of the process, as a linked library would be.
  if (curl.loaded) curl.loaded = curl.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return curl;
}

// Loaded once, by whichever thread asks first; never unloaded.
const CurlFunctions& Curl() {
  static const CurlFunctions curl = Load();
  return curl;
}

}  // namespace

extern "C" {

// Initialised by the load itself, with the same flags every caller passes.
CURLcode curl_global_init(long) { return Curl().loaded ? CURLE_OK : CURLE_FAILED_INIT; }

CURL* curl_easy_init() { return Curl().loaded ? Curl().easyInit() : nullptr; }

// curl.h declares the option and the info as enums before the "...";
// va_start after them is what libcurl's own definitions do, and an enum of
// int's size is passed as an int on every ABI this builds for.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// The option's number says the type of its one argument (curl.h's
// CURLOPTTYPE_* ranges): it is taken and passed on as that type.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!Curl().loaded) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    result = Curl().easySetopt(handle, option, va_arg(arguments, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT)
    result = Curl().easySetopt(handle, option, va_arg(arguments, void*));
  else if (option < CURLOPTTYPE_OFF_T)
    result = Curl().easySetopt(handle, option, va_arg(arguments, void (*)()));
  else if (option < CURLOPTTYPE_BLOB)
    result = Curl().easySetopt(handle, option, va_arg(arguments, curl_off_t));
  else
    result = Curl().easySetopt(handle, option, va_arg(arguments, void*));
  va_end(arguments);
  return result;
}

CURLcode curl_easy_perform(CURL* handle) {
  return Curl().loaded ? Curl().easyPerform(handle) : CURLE_FAILED_INIT;
}

// Every CURLINFO takes a pointer to where the answer goes.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  if (!Curl().loaded) return CURLE_FAILED_INIT;
  va_list arguments;
  va_start(arguments, info);
  const CURLcode result = Curl().easyGetinfo(handle, info, va_arg(arguments, void*));
  va_end(arguments);
  return result;
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

void curl_easy_reset(CURL* handle) {
  if (Curl().loaded) Curl().easyReset(handle);
}

void curl_easy_cleanup(CURL* handle) {
  if (Curl().loaded) Curl().easyCleanup(handle);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return Curl().loaded ? Curl().slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (Curl().loaded) Curl().slistFreeAll(list);
}

}  // extern "C"
