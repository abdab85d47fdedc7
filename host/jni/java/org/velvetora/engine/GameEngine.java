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
     * One frame at 1/60 s (while paused, only the time passes).
     *
     * @throws IllegalStateException on another thread than the frame thread while a game runs
     */
    public static native void step();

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
}
