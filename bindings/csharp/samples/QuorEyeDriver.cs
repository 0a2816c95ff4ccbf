// A script that drives the headset's base layer, in the shape of an engine
// behaviour: Start once, Update every frame on the script thread. In an
// engine, derive it from the behaviour base class and pass
// GL.IssuePluginEvent as the plug-in event call; the eye textures are the
// GetNativeTexturePtr() of the two eye render textures. It is kept free of
// the engine's assemblies so that it builds and runs with a plain host too.
using System;

namespace Quor.Samples
{
    /// <summary>Drives one base layer from the script thread; see the file's head.</summary>
    public sealed class QuorEyeDriver
    {
        /// <summary>Queues callback(eventId) for the render thread, as the
        /// engine's plug-in event call does.</summary>
        public delegate void IssuePluginEvent(IntPtr callback, int eventId);

        readonly IssuePluginEvent issue_;
        readonly IntPtr submit_;
        readonly IntPtr wait_;
        LayerCreateInfo info_;
        int layerId_ = QuorUnityFuncs.NoLayer;

        /// <summary>The left eye's texture (ID3D11Texture2D*), owned by the engine.</summary>
        public IntPtr LeftEye;
        /// <summary>The right eye's texture (ID3D11Texture2D*), owned by the engine.</summary>
        public IntPtr RightEye;
        /// <summary>The pose the next frame is rendered with.</summary>
        public Pose RenderPose = Pose.Zero();
        /// <summary>Frames whose submit was issued.</summary>
        public long Submitted;

        /// <summary>The base layer's id, -1 while there is none.</summary>
        public int LayerId { get { return layerId_; } }

        /// <summary>A driver that issues its callbacks with <paramref name="issue"/>.</summary>
        public QuorEyeDriver(IssuePluginEvent issue)
        {
            issue_ = issue;
            // The callbacks stay the same for the library's lifetime.
            submit_ = QuorUnityFuncs.getSubmitFunctionPtr();
            wait_ = QuorUnityFuncs.getWfrpFunctionPtr();
            info_ = new LayerCreateInfo { type = LayerCreateInfo.TypeBase, alphaMode = 0 };
        }

        /// <summary>Asks for the base layer; -1 when the compositor is not
        /// there yet (Update asks again). Returns the ideal eye size, or null
        /// while there is no layer.</summary>
        public int[] Start()
        {
            layerId_ = QuorUnityFuncs.getLayerForCreateInfo(ref info_);
            if (layerId_ == QuorUnityFuncs.NoLayer) return null;
            var size = new int[2];
            QuorUnityFuncs.getIdealLayerDimensions(layerId_, size);
            return size;
        }

        /// <summary>Layer ids are unknown after the Initialize and Shutdown
        /// device events, destroyResources, resetState and unload.</summary>
        public void ForgetLayer()
        {
            layerId_ = QuorUnityFuncs.NoLayer;
        }

        /// <summary>One frame: eyes and pose for the layer, submit with the
        /// layer id and then the wait on the render thread. The next pose is
        /// read with <see cref="ReadPose"/> once the render thread ran both.</summary>
        public void Update()
        {
            if (layerId_ == QuorUnityFuncs.NoLayer && Start() == null)
            {
                // Still pace on the compositor when it comes back.
                issue_(wait_, 0);
                return;
            }
            QuorUnityFuncs.setLeftEyeTexture(layerId_, LeftEye);
            QuorUnityFuncs.setRightEyeTexture(layerId_, RightEye);
            // A frame rendered from no pose yet (frame id 0) is not worth showing.
            if (RenderPose.frameId != 0)
            {
                QuorUnityFuncs.setPoseForSubmit(layerId_, ref RenderPose);
                issue_(submit_, layerId_);
                ++Submitted;
            }
            issue_(wait_, 0);
        }

        /// <summary>The pose of the last wait, to render the next frame with.</summary>
        public Pose ReadPose()
        {
            RenderPose = QuorUnityFuncs.getLastPose();
            return RenderPose;
        }
    }
}
