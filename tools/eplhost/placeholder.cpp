// placeholder translation unit for eplhost_core
namespace eplhost { void Placeholder() {} }
