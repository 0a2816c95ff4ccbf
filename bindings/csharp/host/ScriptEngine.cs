// The engine's side, as C# can play it: the IUnityInterfaces table the
// plug-in is loaded with (renderer Direct3D 11, its device from the Direct3D
// library), eye textures on that device, and a render thread that runs the
// plug-in's callbacks in the order they were issued.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Threading;

namespace Quor.ScriptHost
{
    [StructLayout(LayoutKind.Sequential)]
    struct UnityInterfaceGUID
    {
        public ulong high;
        public ulong low;
    }

    [StructLayout(LayoutKind.Sequential)]
    struct Texture2DDesc
    {
        public uint Width, Height, MipLevels, ArraySize, Format, SampleCount, SampleQuality, Usage, BindFlags,
            CPUAccessFlags, MiscFlags;
    }

    // The hand-over between the script and the render thread told to a
    // thread sanitizer, when one runs in the process (the test preloads it
    // for a sanitized library): Mono's monitors synchronise in code it does
    // not see, so the eyes and poses the script thread sets before it issues
    // a frame would look racy with the render thread's submit.
    static class HappensBefore
    {
        [DllImport("__Internal")]
        static extern void __tsan_release(IntPtr address);
        [DllImport("__Internal")]
        static extern void __tsan_acquire(IntPtr address);

        // Any fixed address names the hand-over; a pinned array's needs no freeing.
        static readonly IntPtr token_ = GCHandle.Alloc(new byte[8], GCHandleType.Pinned).AddrOfPinnedObject();
        static readonly bool present_ = Probe();

        static bool Probe()
        {
            try
            {
                __tsan_release(token_);
                return true;
            }
            catch (EntryPointNotFoundException)
            {
                return false;
            }
            catch (DllNotFoundException)
            {
                return false;
            }
        }

        public static void Release()
        {
            if (present_) __tsan_release(token_);
        }

        public static void Acquire()
        {
            if (present_) __tsan_acquire(token_);
        }
    }

    sealed class ScriptEngine : IDisposable
    {
        const int RendererD3D11 = 2;
        const ulong GraphicsHigh = 0x7CBA0A9CA4DDB544UL, GraphicsLow = 0x8C5AD4926EB17B11UL;
        const ulong D3D11High = 0x51554F5248443131UL, D3D11Low = 0x0000000000000001UL;

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr GetInterfaceFn(UnityInterfaceGUID guid);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void RegisterInterfaceFn(UnityInterfaceGUID guid, IntPtr ptr);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int GetRendererFn();
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void DeviceEventCallbackFn(IntPtr callback);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr GetDeviceFn();
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int CreateTexture2DFn(IntPtr self, ref Texture2DDesc desc, IntPtr initial, out IntPtr texture);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate uint ReleaseFn(IntPtr self);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void DeviceEventFn(int eventType);

        [DllImport("quor-d3d11")]
        static extern int D3D11CreateDevice(IntPtr adapter, int driverType, IntPtr software, uint flags,
                                            IntPtr featureLevels, uint featureLevelCount, uint sdkVersion,
                                            out IntPtr device, out int featureLevel, out IntPtr context);

        // C holds pointers to these for as long as the plug-in is loaded: the
        // delegates must not be collected before.
        static GetInterfaceFn getInterface_;
        static RegisterInterfaceFn registerInterface_;
        static GetRendererFn getRenderer_;
        static DeviceEventCallbackFn register_;
        static DeviceEventCallbackFn unregister_;
        static GetDeviceFn getDevice_;
        static ScriptEngine current_;

        readonly IntPtr interfaces_, graphics_, d3d11_;
        readonly IntPtr device_, context_;
        readonly List<IntPtr> callbacks_ = new List<IntPtr>();
        readonly List<IntPtr> textures_ = new List<IntPtr>();

        readonly object lock_ = new object();
        readonly Queue<KeyValuePair<IntPtr, int>> events_ = new Queue<KeyValuePair<IntPtr, int>>();
        readonly Dictionary<IntPtr, UnityRenderingEvent> calls_ = new Dictionary<IntPtr, UnityRenderingEvent>();
        readonly Thread render_;
        bool running_ = true;
        int busy_;

        public IntPtr Interfaces { get { return interfaces_; } }
        public IntPtr Device { get { return device_; } }
        public int RenderThreadId { get; private set; }
        public int CallbackCount { get { lock (lock_) return callbacks_.Count; } }

        public ScriptEngine()
        {
            int level;
            int hr = D3D11CreateDevice(IntPtr.Zero, 1, IntPtr.Zero, 0, IntPtr.Zero, 0, 7, out device_, out level,
                                       out context_);
            if (hr < 0) throw new Exception("D3D11CreateDevice failed: 0x" + hr.ToString("x8"));
            current_ = this;
            getInterface_ = GetInterface;
            registerInterface_ = (guid, ptr) => { };
            getRenderer_ = () => RendererD3D11;
            register_ = cb => { lock (current_.lock_) current_.callbacks_.Add(cb); };
            unregister_ = cb => { lock (current_.lock_) current_.callbacks_.Remove(cb); };
            getDevice_ = () => current_.device_;

            interfaces_ = Table(getInterface_, registerInterface_);
            graphics_ = Table(getRenderer_, register_, unregister_);
            d3d11_ = Table(getDevice_);

            render_ = new Thread(RenderLoop) { Name = "ScriptHostRender", IsBackground = true };
            render_.Start();
        }

        static IntPtr Table(params Delegate[] functions)
        {
            IntPtr table = Marshal.AllocHGlobal(IntPtr.Size * functions.Length);
            for (int i = 0; i < functions.Length; ++i)
                Marshal.WriteIntPtr(table, i * IntPtr.Size, Marshal.GetFunctionPointerForDelegate(functions[i]));
            return table;
        }

        static IntPtr GetInterface(UnityInterfaceGUID guid)
        {
            if (guid.high == GraphicsHigh && guid.low == GraphicsLow) return current_.graphics_;
            if (guid.high == D3D11High && guid.low == D3D11Low) return current_.d3d11_;
            return IntPtr.Zero;
        }

        static T Method<T>(IntPtr self, int index) where T : class
        {
            IntPtr vtable = Marshal.ReadIntPtr(self);
            return Marshal.GetDelegateForFunctionPointer(Marshal.ReadIntPtr(vtable, index * IntPtr.Size), typeof(T)) as T;
        }

        /// <summary>An RGBA8 eye texture the CPU writes, as the C++ host makes them.</summary>
        public IntPtr CreateEyeTexture(int width, int height)
        {
            var desc = new Texture2DDesc
            {
                Width = (uint)width, Height = (uint)height, MipLevels = 1, ArraySize = 1, Format = 28, SampleCount = 1,
                Usage = 2, BindFlags = 0x8, CPUAccessFlags = 0x10000,
            };
            IntPtr texture;
            int hr = Method<CreateTexture2DFn>(device_, 5)(device_, ref desc, IntPtr.Zero, out texture);
            if (hr < 0) throw new Exception("CreateTexture2D failed: 0x" + hr.ToString("x8"));
            textures_.Add(texture);
            return texture;
        }

        /// <summary>A device event to every callback the plug-in registered.</summary>
        public void SendDeviceEvent(int eventType)
        {
            IntPtr[] callbacks;
            lock (lock_) callbacks = callbacks_.ToArray();
            foreach (var callback in callbacks)
                ((DeviceEventFn)Marshal.GetDelegateForFunctionPointer(callback, typeof(DeviceEventFn)))(eventType);
        }

        /// <summary>Queues callback(eventId) for the render thread.</summary>
        public void IssuePluginEvent(IntPtr callback, int eventId)
        {
            lock (lock_)
            {
                HappensBefore.Release();
                events_.Enqueue(new KeyValuePair<IntPtr, int>(callback, eventId));
                Monitor.PulseAll(lock_);
            }
        }

        /// <summary>Waits until the render thread ran everything issued so far,
        /// as the engine's end of frame does.</summary>
        public void Flush()
        {
            lock (lock_)
            {
                while (events_.Count > 0 || busy_ > 0) Monitor.Wait(lock_);
                HappensBefore.Acquire();
            }
        }

        void RenderLoop()
        {
            RenderThreadId = Thread.CurrentThread.ManagedThreadId;
            while (true)
            {
                KeyValuePair<IntPtr, int> next;
                lock (lock_)
                {
                    while (running_ && events_.Count == 0) Monitor.Wait(lock_);
                    if (events_.Count == 0) return;
                    next = events_.Dequeue();
                    ++busy_;
                    HappensBefore.Acquire();
                }
                UnityRenderingEvent call;
                if (!calls_.TryGetValue(next.Key, out call))
                {
                    call = (UnityRenderingEvent)Marshal.GetDelegateForFunctionPointer(next.Key,
                                                                                      typeof(UnityRenderingEvent));
                    calls_[next.Key] = call;
                }
                call(next.Value);
                lock (lock_)
                {
                    HappensBefore.Release();
                    --busy_;
                    Monitor.PulseAll(lock_);
                }
            }
        }

        public void Dispose()
        {
            lock (lock_)
            {
                running_ = false;
                Monitor.PulseAll(lock_);
            }
            render_.Join();
            var release = Method<ReleaseFn>(device_, 2);
            foreach (var texture in textures_) Method<ReleaseFn>(texture, 2)(texture);
            textures_.Clear();
            Method<ReleaseFn>(context_, 2)(context_);
            release(device_);
            // The plug-in is unloaded by now: nothing refers to the tables.
            Marshal.FreeHGlobal(interfaces_);
            Marshal.FreeHGlobal(graphics_);
            Marshal.FreeHGlobal(d3d11_);
        }
    }
}
