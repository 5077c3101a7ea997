#pragma once
// Why the calling thread's last WebAccess call failed, for telling the user
// more than "it did not work". WebAccess's own results stay as they are.

namespace mailvane {

enum class RequestOutcome {
  kOk,
  kCannotResolve,  // the host (or the proxy) name has no address
  kCannotConnect,  // no connection, or the connection was lost mid-way
  kRefused,        // the host refused the connection
  kTimedOut,       // the connection, an idle answer or the whole request took too long
  kTlsFailure,     // the secure connection could not be made
  kHttpError,      // a final status of 400 or more (the body is still returned)
  kTooLarge,       // the answer passed kMaxAnswerBytes
  kCancelled,      // CancelAllRequests
  kBadUrl,         // a URL that cannot be requested
  kOtherFailure,
};

struct RequestFailure {
  RequestOutcome outcome = RequestOutcome::kOk;
  int curlCode = 0;    // CURLcode of the transfer, 0 when it ran
  int httpStatus = 0;  // the final status code, 0 when none came
};

// The outcome of the calling thread's last WebAccess call (thread-local),
// read right after the call. kHttpError for a final status of 400 or more.
RequestFailure LastRequestFailure();

}  // namespace mailvane
