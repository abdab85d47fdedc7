package org.velvetora.engine;
/**
 * The frame-loop entry points of libvelvetora.so. The host owns the loop: it creates the game,
 * then calls {@link #step} once a frame on that same thread (the frame thread), and ends it there.
 * Touches, the back key, pause and resume may come from any thread at any time, before create and
 * after end too; they wait and take effect at the next step (or at once on the frame thread).
 * See docs/host-contract.md.
 */
public final class GameEngine {
    private GameEngine() {}

    /**
     * Makes the game for a view of width x height pixels, with its store and photo in dataDir and
     * its pictures, sounds and font in assetDir, reading the app
     * configuration from configFile (built-in defaults when empty), and runs the launch hook.
     * The calling thread becomes the frame thread; what other threads sent before runs then.
     *
     * @throws IllegalStateException when the frame is not positive, no asset folder is given or it
     *         is not there, the configuration cannot be read, the data folder is unusable or a game
     *         is running already
     */
    public static native void create(int width, int height, String dataDir, String assetDir, String configFile);

    /**
     * The host's frame, at frameTimeNanos of a monotonic clock (Choreographer's frame time or
     * System.nanoTime()): the game runs the 1/60 s steps due since the last call, at most 4, and
     * drops lag beyond a quarter of a second (while paused, only the time passes). The first call,
     * and the first after {@link #resume}, only starts the clock; a time before the last one runs
     * no step and starts the clock again from it. Frame thread only.
     *
     * @throws IllegalStateException on another thread than the frame thread while a game runs
     */
    public static native void step(long frameTimeNanos);

    /** Touches in view pixels, origin at the top left; id tells the fingers apart. */
    public static native void touchDown(int id, float x, float y);
    public static native void touchMove(int id, float x, float y);
    public static native void touchUp(int id, float x, float y);
    public static native void touchCancel(int id, float x, float y);

    /** The device's back key, pressed and released. */
    public static native void backKey();

    /** The app goes to the background (the frame loop stops, sound is silenced) and comes back. */
    public static native void pause();
    public static native void resume();

    /**
     * Saves the store and ends the game; create may follow, on any thread.
     *
     * @throws IllegalStateException on another thread than the frame thread while a game runs
     */
    public static native void end();

    /** The class of the running scene as the last frame left it ("" with no game); any thread. */
    public static native String runningScene();

    /** The running scene's vertical scale as the last frame left it (below 1 while a banner shrinks the view); any thread. */
    public static native float viewScaleY();

    /**
     * The surface is width x height pixels now (GLSurfaceView.Renderer.onSurfaceChanged): the frame
     * and the play rectangle follow, as at a launch at that size; sizes that are not positive are
     * ignored.
     */
    public static native void surfaceChanged(int width, int height);

    /**
     * The surface was created with a new GL context current on the frame thread (a
     * GLSurfaceView.Renderer's onSurfaceCreated, also after a pause lost the last one): from the
     * next step every frame is drawn into it; the pictures are made again from memory.
     *
     * @throws IllegalStateException without a game or a usable GLES2 context
     */
    public static native void surfaceCreated();

    /**
     * Desktop hosts and tests only (a phone never calls it): an off-screen GL context of
     * width x height pixels of the library's own, current on the frame thread, and surfaceCreated
     * on it. Called again, the last one is destroyed first, as a lost surface's is.
     */
    public static native void createOffscreenSurface(int width, int height);

    /**
     * The last frame drawn, one 0xAARRGGBB int a pixel, row 0 at the top, into argb (at least
     * width x height of the surface); false when there is no surface. Frame thread.
     */
    public static native boolean readFrame(int[] argb);

    // ---- what the library asks of the app: its assets, the links it opens, the log lines ----

    /**
     * What an app lends the library. A phone reads its packaged assets with
     * {@code getAssets().open(path)}, opens links with an {@code ACTION_VIEW} intent and sends the
     * lines to logcat. A method left as it is reads nothing, opens nothing and prints the line.
     */
    public interface Host {
        /**
         * The whole asset ("fonts/arial.ttf", "Main Screen/play.png"), or null when there is none.
         * Called on the frame thread and on the library's picture-decoding thread.
         */
        default byte[] readAsset(String path) { return null; }

        /** Opens a link the game asks for (a store page, the privacy policy). Frame thread. */
        default void openURL(String url) {}

        /** One log line; level as android.util.Log's priorities: 3 debug, 4 info, 5 warn, 6 error. Any thread. */
        default void log(int level, String line) { System.err.println(line); }
    }

    private static final Host NO_HOST = new Host() {};
    private static volatile Host host = NO_HOST;

    /**
     * Lends the library the app's host; call it before {@link #create}, which with no asset folder
     * reads every asset through it (and is refused when the host has none). null takes it back.
     */
    public static void setHost(Host h) { host = h == null ? NO_HOST : h; }

    // Called by the library.
    private static byte[] readAsset(String path) { return host.readAsset(path); }
    private static void openURL(String url) { host.openURL(url); }
    private static void log(int level, String line) { host.log(level, line); }
}
