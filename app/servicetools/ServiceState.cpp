/*
 * Holds the one ServiceState, created on the first Svc() call.
 */
#include "ServiceState.h"

ServiceState& Svc() {
  static ServiceState state;
  return state;
}
