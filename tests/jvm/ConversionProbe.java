/**
 * The host side of the conversion table in native/conversion_probe.cpp: static methods of every
 * kind the library converts, one that throws, and a counter. run() calls them through the JNI host
 * from native code and answers with one line per failed case ("" when all passed).
 *
 *   java -Djava.library.path=DIR -cp CLASSES ConversionProbe
 */
public final class ConversionProbe {
    private ConversionProbe() {}

    static int nothingCalls = 0;

    public static boolean flip(boolean b) { return !b; }
    public static int twice(int i) { return 2 * i; }
    public static long next(long j) { return j + 1; }
    public static float half(float f) { return f / 2; }
    public static double third(double d) { return d / 3; }
    public static String echo(String s) { return "<" + s + ">"; }
    public static int length(String s) { return s.length(); }
    public static String none() { return null; }
    public static String mix(boolean z, int i, long j, float f, double d, String s) {
        return z + " " + i + " " + j + " " + f + " " + d + " " + s;
    }
    public static void nothing() { ++nothingCalls; }
    public static int nothingCount() { return nothingCalls; }
    public static void fails() { throw new IllegalStateException("as asked"); }
    public static boolean failsToo() { throw new IllegalStateException("as asked"); }

    private static native String run();

    public static void main(String[] args) {
        System.loadLibrary("velvetora_probe");
        String report = run();
        int failed = report.isEmpty() ? 0 : report.split("\n").length;
        System.out.println(report);
        System.out.println("ConversionProbe: " + (failed == 0 ? "all cases passed" : failed + " cases failed"));
        System.exit(failed == 0 ? 0 : 1);
    }
}
