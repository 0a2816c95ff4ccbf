// The plug-in's exports as an engine's scripts call them. The library keeps
// its Windows name; on Linux a dllmap in the program's .exe.config maps
// "QuorUnityFuncs" to libQuorUnityFuncs.so.
//
// Threads: everything here belongs to the engine's script thread except the
// two callbacks that GetSubmitFunctionPtr and GetWfrpFunctionPtr hand out,
// which the engine's render thread runs (GL.IssuePluginEvent or
// CommandBuffer.IssuePluginEvent). Never call a function that changes the
// layer table (getLayerForCreateInfo, destroyResources, resetState) while one
// of those callbacks runs.
using System;
using System.Runtime.InteropServices;

namespace Quor
{
    /// <summary>A layer description, the C record of 16 bytes. Equal
    /// descriptions give the same layer id. The flags are one byte each: a
    /// plain bool field would marshal as 4 bytes and write past the record.</summary>
    [StructLayout(LayoutKind.Explicit, Size = 16)]
    public struct LayerCreateInfo
    {
        /// <summary>The compositor client type: BASE 0, OVERLAY 65536, DIAGNOSTIC 131072.</summary>
        [FieldOffset(0)] public int type;
        /// <summary>Whether the compositor leaves this layer's frames as rendered.</summary>
        [FieldOffset(4)] [MarshalAs(UnmanagedType.U1)] public bool disableTimeWarp;
        /// <summary>Auto 0, Opaque 1, Blended 2.</summary>
        [FieldOffset(8)] public int alphaMode;
        /// <summary>Whether the layer skips fading.</summary>
        [FieldOffset(12)] [MarshalAs(UnmanagedType.U1)] public bool disableFading;
        /// <summary>Whether the layer skips the lens distortion.</summary>
        [FieldOffset(13)] [MarshalAs(UnmanagedType.U1)] public bool disableDistortion;

        /// <summary>Client type of the base layer.</summary>
        public const int TypeBase = 0;
        /// <summary>Client type of an overlay layer.</summary>
        public const int TypeOverlay = 65536;
        /// <summary>Client type of a diagnostic layer.</summary>
        public const int TypeDiagnostic = 131072;
    }

    /// <summary>A head pose, the C record of 104 bytes. frameId 0 means no
    /// pose was received yet: a frame rendered from it is better not
    /// submitted. Arrays are null in a default value; <see cref="Zero"/> makes
    /// one that marshals.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct Pose
    {
        /// <summary>The pose's identifier, 0 for none.</summary>
        public ulong frameId;
        /// <summary>The pose's timestamp.</summary>
        public ulong timestamp;
        /// <summary>Quaternion x, y, z, w.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)] public float[] orientation;
        /// <summary>Vector A of the runtime's pose entry, passed on as it came.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] vectorA;
        /// <summary>Vector B of the runtime's pose entry, passed on as it came.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] vectorB;
        /// <summary>Head position.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] position;
        /// <summary>Standing position; not sent to the compositor.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] standingPosition;
        /// <summary>Vector C of the runtime's pose entry, passed on as it came.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] vectorC;
        /// <summary>Vector D of the runtime's pose entry, passed on as it came.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] vectorD;

        /// <summary>A pose of zeros with every array allocated.</summary>
        public static Pose Zero()
        {
            return new Pose
            {
                orientation = new float[4], vectorA = new float[3], vectorB = new float[3], position = new float[3],
                standingPosition = new float[3], vectorC = new float[3], vectorD = new float[3],
            };
        }
    }

    /// <summary>The plug-in's result codes, in groups of thousands: 0 success,
    /// 1-8 connection, 100-130 use of the interface, 1000 data, 2000 hardware,
    /// 3000 service, 8000 compositor, 9000 anything else.</summary>
    public enum ErrorCode : int
    {
        /// <summary>Success.</summary>
        None = 0,
        /// <summary>A connection failure of no more specific kind.</summary>
        Connection_General = 1,
        /// <summary>The service did not answer.</summary>
        Connect_ServerUnreachable = 2,
        /// <summary>The service refused the registration.</summary>
        Connect_RegisterFailed = 3,
        /// <summary>The runtime service is older than this client supports.</summary>
        Connect_RuntimeVersionTooOld = 4,
        /// <summary>The service stopped answering the heartbeat.</summary>
        Connect_HeartbeatNoReply = 5,
        /// <summary>This client is older than the service supports.</summary>
        Connect_ClientVersionTooOld = 6,
        /// <summary>No compositor client: before UnityPluginLoad, with a renderer
        /// other than Direct3D 11, after destroyResources or UnityPluginUnload.</summary>
        Connect_NotConnected = 7,
        /// <summary>The service refused the deregistration.</summary>
        Connect_DeregisterFailed = 8,
        /// <summary>A misuse of the interface of no more specific kind.</summary>
        API_General = 100,
        /// <summary>Called before the initialisation.</summary>
        API_InitNotCalled = 101,
        /// <summary>The initialisation was called twice.</summary>
        API_InitAlreadyCalled = 102,
        /// <summary>An argument is out of range.</summary>
        API_InvalidArgument = 103,
        /// <summary>The data asked for was not registered.</summary>
        API_NotRegistered = 104,
        /// <summary>A required input pointer was null.</summary>
        API_NullInPointer = 110,
        /// <summary>An enumeration argument has no known value.</summary>
        API_InvalidEnumValue = 111,
        /// <summary>Every output pointer was null.</summary>
        API_NullOutPointersOnly = 120,
        /// <summary>Two output pointers overlap.</summary>
        API_OverlappingOutPointers = 121,
        /// <summary>The compositor has not taken the previous frame yet.</summary>
        API_CompositorNotSwapped = 122,
        /// <summary>The wait ran out of time.</summary>
        API_Timeout = 130,
        /// <summary>A data failure of no more specific kind.</summary>
        Data_General = 1000,
        /// <summary>The data was registered with another version.</summary>
        Data_RegisteredWrongVersion = 1001,
        /// <summary>The data could not be read or found.</summary>
        Data_UnreadableNotFound = 1002,
        /// <summary>No new data since the last read.</summary>
        Data_NoUpdate = 1003,
        /// <summary>The data needs a calibration first.</summary>
        Data_Uncalibrated = 1004,
        /// <summary>The shared data between the processes is missing.</summary>
        Data_MissingIPCData = 1005,
        /// <summary>A hardware failure of no more specific kind.</summary>
        Hardware_General = 2000,
        /// <summary>The headset's core failed.</summary>
        Hardware_CoreFault = 2001,
        /// <summary>A camera failed.</summary>
        Hardware_CameraFault = 2002,
        /// <summary>The motion sensor failed.</summary>
        Hardware_IMUFault = 2003,
        /// <summary>A screen failed.</summary>
        Hardware_ScreenFault = 2004,
        /// <summary>The headset's security check failed.</summary>
        Hardware_SecurityFault = 2005,
        /// <summary>The headset is not connected.</summary>
        Hardware_Disconnected = 2006,
        /// <summary>The headset's firmware is of another version.</summary>
        Hardware_WrongFirmwareVersion = 2007,
        /// <summary>A service failure of no more specific kind.</summary>
        Server_General = 3000,
        /// <summary>The service's hardware interface is not usable.</summary>
        Server_HardwareInterfaceInvalid = 3001,
        /// <summary>The service knows no heartbeat of this client.</summary>
        Server_HeartbeatNotRegistered = 3002,
        /// <summary>The service could not create the data.</summary>
        Server_DataCreationError = 3003,
        /// <summary>The service's eye-tracking module failed.</summary>
        Server_ModuleError_ET = 3004,
        /// <summary>Not implemented.</summary>
        Code_NotImplementedYet = 4000,
        /// <summary>The function is deprecated.</summary>
        Code_FunctionDeprecated = 4001,
        /// <summary>Positional tracking sees no object.</summary>
        Position_NoObjectsInView = 5000,
        /// <summary>Positional tracking has no regressor.</summary>
        Position_NoDlibRegressor = 5001,
        /// <summary>Positional tracking has no classifier.</summary>
        Position_NoCascadeClassifier = 5002,
        /// <summary>Positional tracking has no model.</summary>
        Position_NoModel = 5003,
        /// <summary>Positional tracking has no images.</summary>
        Position_NoImages = 5004,
        /// <summary>Positional tracking read an invalid file.</summary>
        Position_InvalidFile = 5005,
        /// <summary>Positional tracking has no camera parameters.</summary>
        Position_NoCamParaSet = 5006,
        /// <summary>Positional tracking could not update its optical data.</summary>
        Position_CantUpdateOptical = 5007,
        /// <summary>The object is not tracked.</summary>
        Position_ObjectNotTracked = 5008,
        /// <summary>Positional tracking found no camera.</summary>
        Position_NoCameraFound = 5009,
        /// <summary>Eye tracking has no regressor for the left eye.</summary>
        Eye_Left_NoDlibRegressor = 6000,
        /// <summary>Eye tracking has no regressor for the right eye.</summary>
        Eye_Right_NoDlibRegressor = 6001,
        /// <summary>The eye calibration failed.</summary>
        Eye_CalibrationFailed = 6002,
        /// <summary>The eye calibration could not be loaded.</summary>
        Eye_LoadCalibrationFailed = 6003,
        /// <summary>A user profile failure of no more specific kind.</summary>
        User_General = 7000,
        /// <summary>The user profile could not be loaded.</summary>
        User_ErrorLoadingProfile = 7001,
        /// <summary>The compositor could not create its device.</summary>
        Compositor_UnableToCreateDeviceAndContext = 8000,
        /// <summary>The compositor could not use a texture.</summary>
        Compositor_UnableToUseTexture = 8001,
        /// <summary>The texture belongs to another device.</summary>
        Compositor_DeviceMismatch = 8002,
        /// <summary>The compositor is of an incompatible version.</summary>
        Compositor_IncompatibleCompositorVersion = 8003,
        /// <summary>The compositor found no runtime service.</summary>
        Compositor_UnableToFindRuntime = 8004,
        /// <summary>The compositor lost the runtime service.</summary>
        Compositor_DisconnectedFromRuntime = 8006,
        /// <summary>The shared textures could not be made on the device.</summary>
        Compositor_ErrorCreatingTexturesOnDevice = 8008,
        /// <summary>A submit named no eye.</summary>
        Compositor_NoEyeSpecifiedForSubmit = 8009,
        /// <summary>Anything else, such as an unexpected failure inside the module.</summary>
        UnknownError = 9000,
    }

    /// <summary>A render-thread callback as the engine issues it: the event id
    /// is the layer id for submit and ignored by the wait.</summary>
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void UnityRenderingEvent(int eventId);

    /// <summary>The 13 exports, under their own names and C signatures.</summary>
    public static class QuorUnityFuncs
    {
        /// <summary>The library's name as the engine loads it.</summary>
        public const string Library = "QuorUnityFuncs";

        /// <summary>Layer id for "no layer can be made now" (no compositor
        /// client, the compositor away): ask again later.</summary>
        public const int NoLayer = -1;

        /// <summary>Called by the engine when it loads the library, with its
        /// IUnityInterfaces*. The plug-in makes its compositor client only when
        /// the engine renders with Direct3D 11. Script thread.</summary>
        [DllImport(Library)]
        public static extern void UnityPluginLoad(IntPtr interfaces);

        /// <summary>Called by the engine before it lets the library go: every
        /// layer id becomes unknown. Script thread.</summary>
        [DllImport(Library)]
        public static extern void UnityPluginUnload();

        /// <summary>Destroys the compositor client and forgets every layer: ask
        /// for layer ids again (after resetState). Script thread.</summary>
        [DllImport(Library)]
        public static extern void destroyResources();

        /// <summary>destroyResources, then a new compositor client for the
        /// current renderer: ask for layer ids again. Script thread.</summary>
        [DllImport(Library)]
        public static extern void resetState();

        /// <summary>None with <paramref name="ready"/> telling whether frames
        /// reach the compositor now; Connect_NotConnected (7) without a
        /// compositor client, when C leaves the flag untouched: read
        /// <paramref name="ready"/> only after None. Script thread.</summary>
        [DllImport(Library)]
        public static extern ErrorCode isCompositorReady([MarshalAs(UnmanagedType.U1)] out bool ready);

        /// <summary>The layer id for this description (made on first use, then
        /// the same id), or -1 (<see cref="NoLayer"/>) when no layer can be made
        /// now. Ids become unknown after the Initialize and Shutdown device
        /// events, destroyResources, resetState and UnityPluginUnload: ask
        /// again. Script thread.</summary>
        [DllImport(Library)]
        public static extern int getLayerForCreateInfo(ref LayerCreateInfo info);

        /// <summary>size[0] = ideal eye width, size[1] = ideal eye height, for
        /// the eye textures; an unknown layer id writes nothing. The array needs
        /// at least two elements. Script thread.</summary>
        [DllImport(Library)]
        public static extern void getIdealLayerDimensions(int layerId, [In, Out] int[] size);

        /// <summary>The layer's left eye, an ID3D11Texture2D* (may be zero).
        /// The engine keeps owning the texture: keep it alive while the layer
        /// may submit it. Script thread.</summary>
        [DllImport(Library)]
        public static extern void setLeftEyeTexture(int layerId, IntPtr nativeTexture);

        /// <summary>The layer's right eye; as <see cref="setLeftEyeTexture"/>.</summary>
        [DllImport(Library)]
        public static extern void setRightEyeTexture(int layerId, IntPtr nativeTexture);

        /// <summary>The pose the layer's next frame was rendered with (copied;
        /// usually what <see cref="getLastPose"/> returned). Unknown layer ids
        /// are ignored. Script thread.</summary>
        [DllImport(Library)]
        public static extern void setPoseForSubmit(int layerId, ref Pose pose);

        /// <summary>The pose fetched by the last wait callback; zeros (frameId
        /// 0) before any. Script thread.</summary>
        [DllImport(Library)]
        public static extern Pose getLastPose();

        /// <summary>The submit callback, for the engine's plug-in event call with
        /// the layer id as event id: copies the layer's eyes to the compositor
        /// and publishes the frame. The plug-in owns it; it runs on the render
        /// thread.</summary>
        [DllImport(Library)]
        public static extern IntPtr getSubmitFunctionPtr();

        /// <summary>The wait callback, for the engine's plug-in event call (any
        /// event id): waits at most about 200 ms for the compositor's frame
        /// signal and fetches the pose that getLastPose then returns. The plug-in
        /// owns it; it runs on the render thread.</summary>
        [DllImport(Library)]
        public static extern IntPtr getWfrpFunctionPtr();
    }
}
