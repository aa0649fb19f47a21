// The sign-in peers and test browser of the sign-in tests, shared with the root view's
// tests (a helper of one test area is not compiled into another).
#include "../auth/fake_sign_in_peers.cpp"
