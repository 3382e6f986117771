#pragma once
// Modules whose import the script deadline cut. The deadline's interrupt also raises inside
// importlib's own clean-up, so such a module stays listed half made in sys.modules, and every
// later import gets it as it is.

namespace zel::script {

// After an outermost call the deadline stopped, on the user-interface thread: every module in
// sys.modules still initialising whose import lock no other thread holds (a script's thread may
// be importing it) is taken out, and the lock the clean-up kept is given up, so that the next
// import starts afresh. Keeps the pending Python error.
void ForgetCutImports();

} // namespace zel::script
