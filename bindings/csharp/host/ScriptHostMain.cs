// A host that is all C#: it loads the plug-in through the binding, plays
// the engine (ScriptEngine) and drives the base layer with the sample
// driver, checking what a script sees on the way. Every failed check is one
// "check failed:" line; the exit status is 0 only when none failed.
//
//   mono quor-script-host.exe --layout LAYOUT_PROGRAM --header QuorUnityFuncs.h [--seconds S]
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;
using System.Threading;
using Quor.Samples;

namespace Quor.ScriptHost
{
    static class ScriptHostMain
    {
        static int passed_, failed_;

        static void Check(bool condition, string what)
        {
            if (condition) { ++passed_; return; }
            ++failed_;
            Console.WriteLine("check failed: " + what);
        }

        static void Say(string text)
        {
            Console.WriteLine("quor-script-host: " + text);
        }

        static bool AllZero(Pose pose)
        {
            var arrays = new[] { pose.orientation, pose.vectorA, pose.vectorB, pose.position, pose.standingPosition,
                                 pose.vectorC, pose.vectorD };
            return pose.frameId == 0 && pose.timestamp == 0 && arrays.All(a => a != null && a.All(v => v == 0));
        }

        // The records as the C compiler lays them out, against the marshaller.
        static void CheckLayouts(string layoutProgram, string header)
        {
            var start = new ProcessStartInfo(layoutProgram) { UseShellExecute = false, RedirectStandardOutput = true };
            var c = new Dictionary<string, long>();
            using (var process = Process.Start(start))
            {
                string line;
                while ((line = process.StandardOutput.ReadLine()) != null)
                {
                    var parts = line.Split(' ');
                    long value;
                    if (parts.Length == 2 && long.TryParse(parts[1], out value)) c[parts[0]] = value;
                }
                process.WaitForExit();
                Check(process.ExitCode == 0, "the layout program exits 0, not " + process.ExitCode);
            }
            Func<string, long> C = name =>
            {
                long value;
                Check(c.TryGetValue(name, out value), "the layout program prints " + name);
                return value;
            };
            Check(Marshal.SizeOf(typeof(Pose)) == C("Pose.size"), "Pose size " + Marshal.SizeOf(typeof(Pose)));
            foreach (var field in typeof(Pose).GetFields().Where(f => !f.IsStatic))
            {
                long offset = Marshal.OffsetOf(typeof(Pose), field.Name).ToInt64();
                Check(offset == C("Pose." + field.Name), "Pose." + field.Name + " at " + offset);
            }
            Check(Marshal.SizeOf(typeof(LayerCreateInfo)) == C("LayerCreateInfo.size"),
                  "LayerCreateInfo size " + Marshal.SizeOf(typeof(LayerCreateInfo)));
            foreach (var field in typeof(LayerCreateInfo).GetFields().Where(f => !f.IsStatic && !f.IsLiteral))
            {
                long offset = Marshal.OffsetOf(typeof(LayerCreateInfo), field.Name).ToInt64();
                Check(offset == C("LayerCreateInfo." + field.Name), "LayerCreateInfo." + field.Name + " at " + offset);
            }
            Check(sizeof(int) == C("Quor_ErrorCode.size"), "ErrorCode is as wide as Quor_ErrorCode");
            CheckMarshalledBytes(C);

            // Every C result code under its name and value, and nothing more.
            var codes = new Dictionary<string, int>();
            foreach (Match match in Regex.Matches(File.ReadAllText(header), @"\bQuor_ErrorCode_(\w+) = (-?\d+),"))
                codes[match.Groups[1].Value] = int.Parse(match.Groups[2].Value);
            Check(codes.Count > 50, "the header lists the result codes (found " + codes.Count + ")");
            foreach (var code in codes)
            {
                ErrorCode value;
                Check(Enum.TryParse(code.Key, out value) && (int)value == code.Value,
                      "ErrorCode." + code.Key + " is " + code.Value);
            }
            foreach (var name in Enum.GetNames(typeof(ErrorCode)))
                Check(codes.ContainsKey(name), "ErrorCode." + name + " is in the C header");
        }

        // The bytes C reads at its own offsets, and nothing written past the
        // record: a flag marshalled as 4 bytes would spill over its neighbours.
        static void CheckMarshalledBytes(Func<string, long> C)
        {
            const int guard = 8;
            IntPtr buffer = Marshal.AllocHGlobal(128 + guard);
            try
            {
                Action fill = () => { for (int i = 0; i < 128 + guard; ++i) Marshal.WriteByte(buffer, i, 0xAA); };
                int size = (int)C("LayerCreateInfo.size");
                for (int flags = 0; flags < 8; ++flags)
                {
                    var info = new LayerCreateInfo
                    {
                        type = 0x11223344, alphaMode = 2, disableTimeWarp = (flags & 1) != 0,
                        disableFading = (flags & 2) != 0, disableDistortion = (flags & 4) != 0,
                    };
                    fill();
                    Marshal.StructureToPtr(info, buffer, false);
                    string what = "LayerCreateInfo with flags " + flags + " as C reads it";
                    Check(Marshal.ReadInt32(buffer, (int)C("LayerCreateInfo.type")) == 0x11223344, what + ": type");
                    Check(Marshal.ReadInt32(buffer, (int)C("LayerCreateInfo.alphaMode")) == 2, what + ": alphaMode");
                    Check(Marshal.ReadByte(buffer, (int)C("LayerCreateInfo.disableTimeWarp")) == (flags & 1),
                          what + ": disableTimeWarp");
                    Check(Marshal.ReadByte(buffer, (int)C("LayerCreateInfo.disableFading")) == (flags >> 1 & 1),
                          what + ": disableFading");
                    Check(Marshal.ReadByte(buffer, (int)C("LayerCreateInfo.disableDistortion")) == (flags >> 2 & 1),
                          what + ": disableDistortion");
                    for (int i = size; i < size + guard; ++i)
                        Check(Marshal.ReadByte(buffer, i) == 0xAA, what + ": nothing written at byte " + i);
                }

                var pose = Pose.Zero();
                pose.frameId = 0x0102030405060708UL;
                pose.timestamp = 0x1112131415161718UL;
                var arrays = new[] { "orientation", "vectorA", "vectorB", "position", "standingPosition", "vectorC",
                                     "vectorD" };
                for (int a = 0; a < arrays.Length; ++a)
                {
                    var values = (float[])typeof(Pose).GetField(arrays[a]).GetValue(pose);
                    for (int i = 0; i < values.Length; ++i) values[i] = a * 10 + i + 0.5f;
                }
                fill();
                Marshal.StructureToPtr(pose, buffer, false);
                Check(Marshal.ReadInt64(buffer, (int)C("Pose.frameId")) == 0x0102030405060708L, "Pose.frameId as C reads it");
                Check(Marshal.ReadInt64(buffer, (int)C("Pose.timestamp")) == 0x1112131415161718L,
                      "Pose.timestamp as C reads it");
                for (int a = 0; a < arrays.Length; ++a)
                {
                    var values = (float[])typeof(Pose).GetField(arrays[a]).GetValue(pose);
                    var read = new float[values.Length];
                    Marshal.Copy(buffer + (int)C("Pose." + arrays[a]), read, 0, read.Length);
                    Check(read.SequenceEqual(values), "Pose." + arrays[a] + " as C reads it");
                }
                int poseSize = (int)C("Pose.size");
                for (int i = poseSize; i < poseSize + guard; ++i)
                    Check(Marshal.ReadByte(buffer, i) == 0xAA, "Pose: nothing written at byte " + i);
            }
            finally
            {
                Marshal.FreeHGlobal(buffer);
            }
        }

        // What every export answers without a compositor client: before the
        // load and after the unload.
        static void CheckNoClient(string when, ScriptEngine engine)
        {
            bool ready;
            ErrorCode result = QuorUnityFuncs.isCompositorReady(out ready);
            Check(result == ErrorCode.Connect_NotConnected, when + ": isCompositorReady is " + result);
            var info = new LayerCreateInfo { type = LayerCreateInfo.TypeBase };
            int layer = QuorUnityFuncs.getLayerForCreateInfo(ref info);
            Check(layer == QuorUnityFuncs.NoLayer, when + ": getLayerForCreateInfo gives " + layer);
            var size = new[] { -5, -5 };
            QuorUnityFuncs.getIdealLayerDimensions(0, size);
            Check(size[0] == -5 && size[1] == -5, when + ": getIdealLayerDimensions writes nothing");
            var pose = Pose.Zero();
            pose.frameId = 9;
            QuorUnityFuncs.setLeftEyeTexture(0, IntPtr.Zero);
            QuorUnityFuncs.setRightEyeTexture(0, IntPtr.Zero);
            QuorUnityFuncs.setPoseForSubmit(0, ref pose);
            engine.IssuePluginEvent(QuorUnityFuncs.getSubmitFunctionPtr(), 0);
            engine.IssuePluginEvent(QuorUnityFuncs.getWfrpFunctionPtr(), 0);
            engine.Flush();
        }

        static int Main(string[] args)
        {
            string layoutProgram = null, header = null;
            double seconds = 4;
            for (int i = 0; i + 1 < args.Length; i += 2)
            {
                if (args[i] == "--layout") layoutProgram = args[i + 1];
                else if (args[i] == "--header") header = args[i + 1];
                else if (args[i] == "--seconds") seconds = double.Parse(args[i + 1]);
            }
            if (layoutProgram == null || header == null || args.Length % 2 != 0)
            {
                Console.Error.WriteLine("usage: quor-script-host.exe --layout PROGRAM --header HEADER [--seconds S]");
                return 2;
            }
            Thread.CurrentThread.Name = "ScriptHostScript";
            // A sanitizer runtime preloaded into mono for a sanitized library
            // is for mono alone: the programs started from here (the layout
            // program, the runtime service) carry their own.
            Environment.SetEnvironmentVariable("LD_PRELOAD", null);
            CheckLayouts(layoutProgram, header);

            using (var engine = new ScriptEngine())
            {
                var before = QuorUnityFuncs.getLastPose();
                Check(AllZero(before), "getLastPose before the load is all zeros");
                CheckNoClient("before UnityPluginLoad", engine);

                QuorUnityFuncs.UnityPluginLoad(engine.Interfaces);
                Check(engine.CallbackCount > 0, "the plug-in registers a device-event callback");
                // The plug-in holds the engine's function pointers until the
                // unload: their delegates must outlive a collection.
                GC.Collect();
                GC.WaitForPendingFinalizers();
                RunFrames(engine, seconds);
                QuorUnityFuncs.UnityPluginUnload();
                Check(engine.CallbackCount == 0,
                      "UnityPluginUnload leaves " + engine.CallbackCount + " device-event callbacks registered");
                CheckNoClient("after UnityPluginUnload", engine);
            }
            Console.WriteLine("quor-script-host: {0} passed, {1} failed", passed_, failed_);
            return failed_ == 0 ? 0 : 1;
        }

        static void RunFrames(ScriptEngine engine, double seconds)
        {
            var driver = new QuorEyeDriver(engine.IssuePluginEvent);
            var clock = Stopwatch.StartNew();
            int[] size = null;
            while (size == null && clock.Elapsed.TotalSeconds < 30)
            {
                size = driver.Start();
                if (size == null) Thread.Sleep(50);
            }
            Check(size != null, "getLayerForCreateInfo gives a layer within 30 s");
            if (size == null) return;
            Say("layer " + driver.LayerId + ", ideal size " + size[0] + "x" + size[1]);
            Check(size[0] > 0 && size[1] > 0, "the ideal size is positive");
            var info = new LayerCreateInfo { type = LayerCreateInfo.TypeBase };
            Check(QuorUnityFuncs.getLayerForCreateInfo(ref info) == driver.LayerId,
                  "an equal description gives the same layer id");
            var overlay = new LayerCreateInfo { type = LayerCreateInfo.TypeOverlay, alphaMode = 2, disableFading = true };
            int overlayId = QuorUnityFuncs.getLayerForCreateInfo(ref overlay);
            Check(overlayId != driver.LayerId, "another description gives another layer (" + overlayId + ")");

            driver.LeftEye = engine.CreateEyeTexture(size[0], size[1]);
            driver.RightEye = engine.CreateEyeTexture(size[0], size[1]);

            bool everReady = false;
            var frameIds = new HashSet<ulong>();
            ulong lastId = 0;
            bool ordered = true, moved = false;
            Pose first = Pose.Zero();
            var readyClock = Stopwatch.StartNew();
            long frames = 0;
            // Frames until the compositor has shown the layer for a while.
            while (clock.Elapsed.TotalSeconds < 60 && (!everReady || readyClock.Elapsed.TotalSeconds < seconds))
            {
                driver.Update();
                engine.Flush();
                Pose pose = driver.ReadPose();
                ++frames;
                if (pose.frameId != 0)
                {
                    if (pose.frameId < lastId) ordered = false;
                    if (frameIds.Count == 0) first = pose;
                    else if (!pose.orientation.SequenceEqual(first.orientation) ||
                             !pose.position.SequenceEqual(first.position))
                        moved = true;
                    lastId = pose.frameId;
                    frameIds.Add(pose.frameId);
                }
                bool ready;
                if (QuorUnityFuncs.isCompositorReady(out ready) == ErrorCode.None && ready && !everReady)
                {
                    everReady = true;
                    readyClock.Restart();
                    Say("compositor ready after " + frames + " frames");
                }
            }
            Check(everReady, "isCompositorReady says ready");
            Check(frameIds.Count >= 10, "the wait fetches new poses (" + frameIds.Count + " frame ids)");
            Check(ordered, "pose frame ids never go back");
            Check(moved, "the head moves between poses");
            Check(driver.Submitted > 0, "frames were submitted");
            Say("frames " + frames + ", submitted " + driver.Submitted + ", poses " + frameIds.Count);

            CheckBadInput(engine, driver, overlayId);
        }

        // Ids the plug-in never gave and null textures: answered, never a crash,
        // and the layer goes on afterwards.
        static void CheckBadInput(ScriptEngine engine, QuorEyeDriver driver, int overlayId)
        {
            int unknown = Math.Max(driver.LayerId, overlayId) + 1000;
            var size = new[] { -5, -5 };
            QuorUnityFuncs.getIdealLayerDimensions(unknown, size);
            Check(size[0] == -5 && size[1] == -5, "getIdealLayerDimensions writes nothing for an unknown layer");
            QuorUnityFuncs.getIdealLayerDimensions(QuorUnityFuncs.NoLayer, size);
            Check(size[0] == -5 && size[1] == -5, "getIdealLayerDimensions writes nothing for layer -1");
            var pose = driver.RenderPose;
            QuorUnityFuncs.setLeftEyeTexture(unknown, driver.LeftEye);
            QuorUnityFuncs.setRightEyeTexture(unknown, driver.RightEye);
            QuorUnityFuncs.setPoseForSubmit(unknown, ref pose);
            engine.IssuePluginEvent(QuorUnityFuncs.getSubmitFunctionPtr(), unknown);
            engine.IssuePluginEvent(QuorUnityFuncs.getSubmitFunctionPtr(), QuorUnityFuncs.NoLayer);
            // The overlay has no textures at all, the base layer a null eye.
            engine.IssuePluginEvent(QuorUnityFuncs.getSubmitFunctionPtr(), overlayId);
            QuorUnityFuncs.setLeftEyeTexture(driver.LayerId, IntPtr.Zero);
            QuorUnityFuncs.setPoseForSubmit(driver.LayerId, ref pose);
            engine.IssuePluginEvent(QuorUnityFuncs.getSubmitFunctionPtr(), driver.LayerId);
            engine.IssuePluginEvent(QuorUnityFuncs.getWfrpFunctionPtr(), 0);
            engine.Flush();

            // The layer still submits and the poses still come.
            ulong before = driver.ReadPose().frameId;
            for (int i = 0; i < 20; ++i)
            {
                driver.Update();
                engine.Flush();
                driver.ReadPose();
            }
            bool ready;
            Check(QuorUnityFuncs.isCompositorReady(out ready) == ErrorCode.None && ready,
                  "still ready after the bad input");
            Check(driver.RenderPose.frameId > before, "poses go on after the bad input");
        }
    }
}
