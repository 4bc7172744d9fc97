// placeholder translation unit for test_support
namespace prisk_test { void Placeholder() {} }
