// Keeps the library buildable before its first module lands; the facade replaces it.
namespace KelvoLogic {
namespace detail {
int g_iBuildInfo = 1;
}
}  // namespace KelvoLogic
