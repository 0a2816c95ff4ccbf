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
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] vectorA;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] vectorB;
        /// <summary>Head position.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] position;
        /// <summary>Standing position; not sent to the compositor.</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] standingPosition;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public float[] vectorC;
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
        None = 0,
        Connection_General = 1,
        Connect_ServerUnreachable = 2,
        Connect_RegisterFailed = 3,
        Connect_RuntimeVersionTooOld = 4,
        Connect_HeartbeatNoReply = 5,
        Connect_ClientVersionTooOld = 6,
        /// <summary>No compositor client: before UnityPluginLoad, with a renderer
        /// other than Direct3D 11, after destroyResources or UnityPluginUnload.</summary>
        Connect_NotConnected = 7,
        Connect_DeregisterFailed = 8,
        API_General = 100,
        API_InitNotCalled = 101,
        API_InitAlreadyCalled = 102,
        API_InvalidArgument = 103,
        API_NotRegistered = 104,
        API_NullInPointer = 110,
        API_InvalidEnumValue = 111,
        API_NullOutPointersOnly = 120,
        API_OverlappingOutPointers = 121,
        API_CompositorNotSwapped = 122,
        API_Timeout = 130,
        Data_General = 1000,
        Data_RegisteredWrongVersion = 1001,
        Data_UnreadableNotFound = 1002,
        Data_NoUpdate = 1003,
        Data_Uncalibrated = 1004,
        Data_MissingIPCData = 1005,
        Hardware_General = 2000,
        Hardware_CoreFault = 2001,
        Hardware_CameraFault = 2002,
        Hardware_IMUFault = 2003,
        Hardware_ScreenFault = 2004,
        Hardware_SecurityFault = 2005,
        Hardware_Disconnected = 2006,
        Hardware_WrongFirmwareVersion = 2007,
        Server_General = 3000,
        Server_HardwareInterfaceInvalid = 3001,
        Server_HeartbeatNotRegistered = 3002,
        Server_DataCreationError = 3003,
        Server_ModuleError_ET = 3004,
        Code_NotImplementedYet = 4000,
        Code_FunctionDeprecated = 4001,
        Position_NoObjectsInView = 5000,
        Position_NoDlibRegressor = 5001,
        Position_NoCascadeClassifier = 5002,
        Position_NoModel = 5003,
        Position_NoImages = 5004,
        Position_InvalidFile = 5005,
        Position_NoCamParaSet = 5006,
        Position_CantUpdateOptical = 5007,
        Position_ObjectNotTracked = 5008,
        Position_NoCameraFound = 5009,
        Eye_Left_NoDlibRegressor = 6000,
        Eye_Right_NoDlibRegressor = 6001,
        Eye_CalibrationFailed = 6002,
        Eye_LoadCalibrationFailed = 6003,
        User_General = 7000,
        User_ErrorLoadingProfile = 7001,
        Compositor_UnableToCreateDeviceAndContext = 8000,
        Compositor_UnableToUseTexture = 8001,
        Compositor_DeviceMismatch = 8002,
        Compositor_IncompatibleCompositorVersion = 8003,
        Compositor_UnableToFindRuntime = 8004,
        Compositor_DisconnectedFromRuntime = 8006,
        Compositor_ErrorCreatingTexturesOnDevice = 8008,
        Compositor_NoEyeSpecifiedForSubmit = 8009,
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
